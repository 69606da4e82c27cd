/*
 * Checks the HRESULTs that CWlanHostedNetwork returns in four situations: when it was never
 * opened, when a service call fails, when property data comes back short, and when a code-page
 * conversion misbehaves. It also checks that a failure leaves outputs and cached settings as they
 * were. Service failures are armed on the in-process service with SetFault. ShortPropertyBackend
 * is installed with SetBackendForTesting, wraps each session it opens and trims one property's
 * bytes. The backend is put back to m_backend before each loop iteration ends, and the conversion
 * hook is cleared after every case.
 */
#include "HostedNetworkFixture.h"
#include "RecordingSink.h"
#include "platform/os/codepage.h"
#include "platform/win/errors.h"
#include "sim/common/SimPaths.h"
#include "wlan/WlanHostedNetwork.h"

#include <functional>
#include <memory>

namespace {

// The result expected from every operation of a manager that was never opened; a stop on a network
// that is not active also gives it.
constexpr HRESULT kNotOpened = static_cast<HRESULT>(0x8007139F);

// Wraps the in-process backend and shortens one property's data, as a misbehaving service might.
class ShortPropertyBackend final : public pondwick::wlansvc::Backend {
public:
    // When nullData is set, the data is emptied whatever size says; otherwise it is cut to size
    // bytes.
    ShortPropertyBackend(pondwick::wlansvc::Backend& inner, DWORD opcode, std::size_t size, bool nullData)
        : m_inner(inner), m_opcode(opcode), m_size(size), m_null(nullData) {}

    DWORD Open(pondwick::wlansvc::NotificationListener* listener,
               std::unique_ptr<pondwick::wlansvc::Session>& session) override {
        std::unique_ptr<pondwick::wlansvc::Session> inner;
        const DWORD error = m_inner.Open(listener, inner);
        if (error == 0) {
            // The session keeps a reference to this backend to read the opcode, size and flag, so
            // the backend must outlive the sessions it opens.
            session = std::make_unique<Shortening>(std::move(inner), *this);
        }
        return error;
    }
    DWORD TakeFault(std::string_view call) override { return m_inner.TakeFault(call); }

private:
    struct Shortening final : pondwick::wlansvc::Session {
        Shortening(std::unique_ptr<pondwick::wlansvc::Session> inner, ShortPropertyBackend& owner)
            : m_session(std::move(inner)), m_owner(owner) {}
        DWORD RegisterNotification(DWORD source) override { return m_session->RegisterNotification(source); }
        DWORD InitSettings() override { return m_session->InitSettings(); }
        DWORD QueryProperty(DWORD opcode, std::vector<BYTE>& data, DWORD& valueType) override {
            const DWORD error = m_session->QueryProperty(opcode, data, valueType);
            // Only a successful query of the chosen opcode is shortened; every other call passes
            // through untouched.
            if (error == 0 && opcode == m_owner.m_opcode) {
                data.resize(m_owner.m_null ? 0 : m_owner.m_size);
            }
            return error;
        }
        DWORD SetProperty(DWORD opcode, const std::vector<BYTE>& data) override {
            return m_session->SetProperty(opcode, data);
        }
        DWORD QueryStatus(pondwick::wlansvc::ServiceStatus& status) override {
            return m_session->QueryStatus(status);
        }
        DWORD QuerySecondaryKey(pondwick::wlansvc::SecondaryKey& key) override {
            return m_session->QuerySecondaryKey(key);
        }
        DWORD SetSecondaryKey(const pondwick::wlansvc::SecondaryKey& key) override {
            return m_session->SetSecondaryKey(key);
        }
        DWORD StartUsing() override { return m_session->StartUsing(); }
        DWORD StopUsing() override { return m_session->StopUsing(); }
        DWORD ForceStop() override { return m_session->ForceStop(); }
        void Close() override { m_session->Close(); }

        std::unique_ptr<pondwick::wlansvc::Session> m_session;
        ShortPropertyBackend& m_owner;
    };

    pondwick::wlansvc::Backend& m_inner;
    const DWORD m_opcode;
    const std::size_t m_size;
    const bool m_null;
};

TEST_F(HostedNetworkTest, EveryOperationOfAManagerNotOpenedIsRefused) {
    CWlanHostedNetwork manager;
    RecordingSink sink;
    // The outputs start at values a refused query would not write, so the checks after the calls
    // show that nothing was written. AttachSink with null gives E_INVALIDARG rather than
    // kNotOpened, so the argument is judged before the open state.
    bool started = true;
    WString name = TEXT("kept");
    DWORD peers = 7;
    EXPECT_EQ(manager.QueryStarted(started), kNotOpened);
    EXPECT_EQ(manager.QueryNetworkName(name), kNotOpened);
    EXPECT_EQ(manager.QueryMaxPeers(peers), kNotOpened);
    EXPECT_EQ(manager.ApplyConnectionSettings(TEXT("Name"), 5), kNotOpened);
    EXPECT_EQ(manager.StartNetwork(), kNotOpened);
    EXPECT_EQ(manager.StopNetwork(), kNotOpened);
    EXPECT_EQ(manager.ForceStopNetwork(), kNotOpened);
    EXPECT_EQ(manager.AttachSink(&sink), kNotOpened);
    EXPECT_EQ(manager.AttachSink(nullptr), E_INVALIDARG);
    EXPECT_TRUE(started);
    EXPECT_EQ(name, TEXT("kept"));
    EXPECT_EQ(peers, 7u);
}

TEST_F(HostedNetworkTest, AFailedOpenReportsTheServiceErrorAndLeavesTheManagerClosed) {
    // Each case fails one call that Open makes and expects that Win32 code back through
    // HRESULT_FROM_WIN32, for example ERROR_ACCESS_DENIED from registration.
    static const struct {
        const char* call;
        DWORD code;
    } kCases[] = {
        {"WlanOpenHandle", ERROR_SERVICE_NOT_ACTIVE},
        {"WlanRegisterNotification", ERROR_ACCESS_DENIED},
        {"WlanHostedNetworkInitSettings", ERROR_NOT_SUPPORTED},
        {"WlanHostedNetworkQueryProperty", ERROR_INVALID_STATE},
        {"WlanHostedNetworkQueryStatus", ERROR_BUSY},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.call);
        CWlanHostedNetwork manager;
        // Once means only the next matching call fails, which is why the retry below succeeds.
        m_service.SetFault(c.call, c.code, pondwick::sim::FaultMode::Once);
        EXPECT_EQ(manager.Open(), HRESULT_FROM_WIN32(c.code));
        bool started = false;
        EXPECT_EQ(manager.QueryStarted(started), kNotOpened);
        // Nothing is left half-open: the next attempt starts afresh and succeeds.
        EXPECT_EQ(manager.Open(), S_OK);
        // A second Open of a manager that is already open also reports success.
        EXPECT_EQ(manager.Open(), S_OK);
    }
}

TEST_F(HostedNetworkTest, ShortOrMissingPropertyDataIsInvalidData) {
    // Each case trims one property below what it needs, or empties it, and expects Open to fail
    // with the same code and leave the manager unopened.
    static const struct {
        DWORD opcode;
        std::size_t size;
        bool nullData;
    } kCases[] = {
        {wlan_hosted_network_opcode_enable, 3, false},
        {wlan_hosted_network_opcode_enable, 0, true},
        {wlan_hosted_network_opcode_connection_settings, 39, false},
        {wlan_hosted_network_opcode_security_settings, 7, false},
        {wlan_hosted_network_opcode_security_settings, 0, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.opcode);
        ShortPropertyBackend shortening(m_backend, c.opcode, c.size, c.nullData);
        pondwick::wlansvc::SetBackendForTesting(&shortening);
        CWlanHostedNetwork manager;
        EXPECT_EQ(manager.Open(), static_cast<HRESULT>(0x8007000D));
        bool started = false;
        EXPECT_EQ(manager.QueryStarted(started), kNotOpened);
        // Restored on every iteration so later cases and tests use the unwrapped service.
        pondwick::wlansvc::SetBackendForTesting(&m_backend);
    }
}

TEST_F(HostedNetworkTest, ServiceFailuresOfAnOpenedManagerAreConverted) {
    CWlanHostedNetwork manager;
    ASSERT_EQ(manager.Open(), S_OK);
    // A key is set first, so that after every injected failure the closing query can show it was
    // never replaced.
    ASSERT_EQ(manager.ApplyKey(TEXT("password1")), S_OK);
    static const struct {
        const char* call;
        std::function<HRESULT(CWlanHostedNetwork&)> action;
    } kCases[] = {
        {"WlanHostedNetworkSetProperty",
         [](CWlanHostedNetwork& m) { return m.ApplyConnectionSettings(TEXT("Other"), 3); }},
        {"WlanHostedNetworkSetSecondaryKey",
         [](CWlanHostedNetwork& m) { return m.ApplyKey(TEXT("password2")); }},
        {"WlanAllocateMemory", [](CWlanHostedNetwork& m) { return m.ApplyKey(TEXT("password2")); }},
        {"WlanHostedNetworkQuerySecondaryKey",
         [](CWlanHostedNetwork& m) {
             // Checked inside the action: a failed read must leave its output as it was.
             WString key = TEXT("untouched");
             const HRESULT hr = m.QueryKey(key);
             EXPECT_EQ(key, TEXT("untouched"));
             return hr;
         }},
        {"WlanHostedNetworkStartUsing", [](CWlanHostedNetwork& m) { return m.StartNetwork(); }},
        {"WlanHostedNetworkQueryStatus",
         [](CWlanHostedNetwork& m) {
             // The GUID starts zeroed and must still be GUID_NULL when the status query fails.
             GUID guid{};
             const HRESULT hr = m.QueryAdapterGuid(guid);
             EXPECT_EQ(guid, GUID_NULL);
             return hr;
         }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.call);
        // Each fault fires once with ERROR_ACCESS_DENIED, and every action must turn it into
        // E_ACCESSDENIED.
        m_service.SetFault(c.call, ERROR_ACCESS_DENIED, pondwick::sim::FaultMode::Once);
        EXPECT_EQ(c.action(manager), E_ACCESSDENIED);
    }
    // The faults were one-shot, so these reads reach the service again and show that the first key
    // and the simulated adapter's GUID survived.
    WString key;
    EXPECT_EQ(manager.QueryKey(key), S_OK);
    EXPECT_EQ(key, TEXT("password1"));
    GUID guid{};
    EXPECT_EQ(manager.QueryAdapterGuid(guid), S_OK);
    EXPECT_EQ(guid, pondwick::sim::kHostedAdapterGuid);
}

TEST_F(HostedNetworkTest, StoppingANetworkThatIsNotActiveNeverReachesTheService) {
    CWlanHostedNetwork manager;
    ASSERT_EQ(manager.Open(), S_OK);
    // Always-mode faults fail every call that reaches the service; both staying pending shows the
    // manager refused the stops without calling it.
    m_service.SetFault("WlanHostedNetworkStopUsing", ERROR_BUSY, pondwick::sim::FaultMode::Always);
    m_service.SetFault("WlanHostedNetworkForceStop", ERROR_BUSY, pondwick::sim::FaultMode::Always);
    EXPECT_EQ(manager.StopNetwork(), kNotOpened);
    EXPECT_EQ(manager.ForceStopNetwork(), kNotOpened);
    EXPECT_TRUE(FaultStillPending("WlanHostedNetworkStopUsing"));
    EXPECT_TRUE(FaultStillPending("WlanHostedNetworkForceStop"));
}

TEST_F(HostedNetworkTest, ASecondSinkIsRefusedAndTheFirstKept) {
    CWlanHostedNetwork manager;
    ASSERT_EQ(manager.Open(), S_OK);
    RecordingSink first;
    RecordingSink second;
    EXPECT_EQ(manager.AttachSink(&first), S_OK);
    // The second sink is refused with E_FAIL, and the radio change made afterwards is delivered
    // only to the first.
    EXPECT_EQ(manager.AttachSink(&second), E_FAIL);
    EXPECT_EQ(manager.AttachSink(nullptr), E_INVALIDARG);
    m_service.SetRadio(false);
    // The notification may arrive after SetRadio returns, so the test waits for one call rather
    // than reading the calls at once.
    EXPECT_EQ(first.WaitFor(1), std::vector<std::string>{"unavailable"});
    manager.DetachSink();
    EXPECT_TRUE(second.Calls().empty());
}

TEST_F(HostedNetworkTest, AFailedSettingsWriteLeavesTheCacheAsTheServiceLastAccepted) {
    CWlanHostedNetwork manager;
    ASSERT_EQ(manager.Open(), S_OK);
    ASSERT_EQ(manager.ApplyConnectionSettings(TEXT("Accepted"), 4), S_OK);
    // The refused write fails here, and the zero limit fails on the next line; the queries below
    // must still return the name and limit that were last accepted.
    m_service.SetFault("WlanHostedNetworkSetProperty", ERROR_ACCESS_DENIED, pondwick::sim::FaultMode::Once);
    EXPECT_EQ(manager.ApplyConnectionSettings(TEXT("Refused"), 9), E_ACCESSDENIED);
    // The service itself judges the limit: 0 is refused there, and the cache keeps what it accepted.
    EXPECT_EQ(manager.ApplyConnectionSettings(TEXT("Refused"), 0), E_INVALIDARG);
    WString name;
    DWORD peers = 0;
    EXPECT_EQ(manager.QueryNetworkName(name), S_OK);
    EXPECT_EQ(manager.QueryMaxPeers(peers), S_OK);
    EXPECT_EQ(name, TEXT("Accepted"));
    EXPECT_EQ(peers, 4u);
    // A fresh manager reads the same from the service.
    CWlanHostedNetwork reader;
    // A second manager reading from the service shows that the refused name never reached it.
    ASSERT_EQ(reader.Open(), S_OK);
    EXPECT_EQ(reader.QueryNetworkName(name), S_OK);
    EXPECT_EQ(name, TEXT("Accepted"));
}

TEST_F(HostedNetworkTest, OpeningAnActiveNetworkListsItsPeersInServiceOrder) {
    ASSERT_EQ(m_service.InitSettings(), 0u);
    ASSERT_EQ(m_service.StartUsing(), 0u);
    // Peers join in descending MAC order, so the expected calls show the list follows the
    // service's order and is not sorted.
    ASSERT_EQ(Join("02:00:00:00:00:02"), 0u);
    ASSERT_EQ(Join("02:00:00:00:00:01"), 0u);
    CWlanHostedNetwork manager;
    ASSERT_EQ(manager.Open(), S_OK);
    bool started = false;
    EXPECT_EQ(manager.QueryStarted(started), S_OK);
    EXPECT_TRUE(started);
    RecordingSink sink;
    ASSERT_EQ(manager.AttachSink(&sink), S_OK);
    EXPECT_EQ(sink.Calls(),
              (std::vector<std::string>{"joined 02-00-00-00-00-02", "joined 02-00-00-00-00-01"}));
    manager.DetachSink();
}

TEST_F(HostedNetworkTest, RegisteringTellsThePresentStateButNotIdleNorStarted) {
    // Only a radio that is off produces a call on attach; an idle network and a started one report
    // nothing.
    static const struct {
        bool radio;
        bool start;
        std::vector<std::string> expected;
    } kCases[] = {
        {false, false, {"unavailable"}},
        {true, false, {}},
        {true, true, {}},
    };
    for (const auto& c : kCases) {
        // Reset clears the service between cases, so each case starts from the same state.
        m_service.Reset();
        m_service.SetRadio(c.radio);
        if (c.start) {
            ASSERT_EQ(m_service.InitSettings(), 0u);
            ASSERT_EQ(m_service.StartUsing(), 0u);
        }
        CWlanHostedNetwork manager;
        ASSERT_EQ(manager.Open(), S_OK);
        RecordingSink sink;
        ASSERT_EQ(manager.AttachSink(&sink), S_OK);
        EXPECT_EQ(sink.Calls(), c.expected);
        manager.DetachSink();
    }
}

} // namespace

namespace {

// Conversions that the code page itself never fails or mismatches, made to do so.
TEST_F(HostedNetworkTest, ConversionFailuresBecomeTheirResultCodes) {
    using pondwick::os::ConversionCall;
    // Each case names which conversion to tamper with and which of its calls. It either shifts
    // that call's result by delta or, when error is nonzero, makes it fail with that error and
    // return 0.
    static const struct {
        const char* what;
        ConversionCall call;
        int nth;     // which call of that kind to change, from 1
        int delta;   // added to the result; or
        DWORD error; // when not 0: the call fails with it
        std::function<HRESULT(CWlanHostedNetwork&)> action;
        HRESULT expected;
    } kCases[] = {
        {"the name cannot be turned into text", ConversionCall::MultiByteToWideChar, 1, 0,
         ERROR_NO_UNICODE_TRANSLATION,
         [](CWlanHostedNetwork& m) {
             WString name = TEXT("untouched");
             const HRESULT hr = m.QueryNetworkName(name);
             EXPECT_EQ(name, TEXT("untouched"));
             return hr;
         },
         static_cast<HRESULT>(0x8007007A)},
        {"the key's two conversions disagree", ConversionCall::WideCharToMultiByte, 2, -1, 0,
         [](CWlanHostedNetwork& m) { return m.ApplyKey(TEXT("password1")); },
         static_cast<HRESULT>(0x8007054F)},
        {"the key cannot be sized", ConversionCall::WideCharToMultiByte, 1, 0, ERROR_INVALID_FLAGS,
         [](CWlanHostedNetwork& m) { return m.ApplyKey(TEXT("password1")); },
         HRESULT_FROM_WIN32(ERROR_INVALID_FLAGS)},
        {"the key cannot be converted", ConversionCall::WideCharToMultiByte, 2, 0, ERROR_INVALID_PARAMETER,
         [](CWlanHostedNetwork& m) { return m.ApplyKey(TEXT("password1")); }, E_INVALIDARG},
        {"the name fails otherwise than for its length", ConversionCall::WideCharToMultiByte, 1, 0,
         ERROR_INVALID_FLAGS,
         [](CWlanHostedNetwork& m) { return m.ApplyConnectionSettings(TEXT("Name"), 3); },
         HRESULT_FROM_WIN32(ERROR_INVALID_FLAGS)},
    };
    CWlanHostedNetwork manager;
    ASSERT_EQ(manager.Open(), S_OK);
    // A name is stored first, so the query case has one to convert.
    ASSERT_EQ(manager.ApplyConnectionSettings(TEXT("Name"), 3), S_OK);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        int seen = 0;
        // The hook counts calls of the chosen kind and changes only the nth. For example, with nth
        // 2 and delta -1, the second WideCharToMultiByte reports one less than it produced, so the
        // sizing call and the converting call disagree.
        pondwick::os::SetConversionHookForTesting([&](ConversionCall call, int result, DWORD& lastError) {
            if (call != c.call || ++seen != c.nth) {
                return result;
            }
            if (c.error != 0) {
                lastError = c.error;
                return 0;
            }
            return result + c.delta;
        });
        EXPECT_EQ(c.action(manager), c.expected);
        // Cleared before the next case, so that case's counting starts on real conversions.
        pondwick::os::SetConversionHookForTesting({});
        // Shows that the targeted call was reached, so the expected code came from the tampered
        // call.
        EXPECT_EQ(seen >= c.nth, true);
    }
    // Read straight from the in-process service, bypassing the manager's cache.
    pondwick::wlansvc::SecondaryKey stored;
    ASSERT_EQ(m_service.QuerySecondaryKey(stored), 0u);
    EXPECT_TRUE(stored.data.empty()) << "no failed key reached the service";
}

} // namespace
