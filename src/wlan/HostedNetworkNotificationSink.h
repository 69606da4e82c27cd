// The hosted network manager's outgoing interface: what it tells its one registered listener.
#pragma once

class CWlanStation;

// Calls come on the wireless service's notification thread, or on the registering thread from AttachSink
// with the manager's lock held. The station is valid for the duration of the call; a sink that keeps it takes
// a reference. The sink's owner destroys it through its concrete class, hence no virtual destructor here.
class CHostedNetworkNotificationSink {
public:
    virtual void NotifyNetworkStarted() = 0;
    virtual void NotifyNetworkStopped() = 0;
    virtual void NotifyNetworkUnavailable() = 0;
    virtual void NotifyNetworkAvailable() = 0;
    virtual void NotifyStationJoined(CWlanStation* station) = 0;
    virtual void NotifyStationLeft(CWlanStation* station) = 0;

protected:
    ~CHostedNetworkNotificationSink() = default;
};
