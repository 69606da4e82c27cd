// The sharing of the system's Mobile Hotspot. Only Windows code lives here.
#include "platform/sharing/windows/mobile_hotspot_sharing.h"

#include "platform/tethering/windows/backend.h"

#include <mutex>

namespace pondwick::sharing {

namespace {

// The connection the system shares, under an identifier of ours: the list shows the one the system chose,
// whichever it is.
constexpr GUID kSharedConnection = {
    0x2b7c9e41, 0x0d5a, 0x4f63, {0xb1, 0x8e, 0x47, 0xa9, 0x0c, 0x3d, 0x61, 0xe2}};

class MobileHotspotSharing final : public SharingBackend {
public:
    explicit MobileHotspotSharing(wlansvc::Backend& hotspot) : m_hotspot(hotspot) {}

    HRESULT CheckCall(SharingCall, const GUID*) override { return S_OK; }
    HRESULT QueryInstalled(bool* installed) override {
        *installed = true;
        return S_OK;
    }

    HRESULT ListConnections(EnumerationPass, std::vector<GUID>* connections) override {
        connections->clear();
        // Without a connection to share there is only the hotspot's side, and the start says why.
        std::wstring name;
        if (tethering::QuerySharedConnection(m_hotspot, name) == ERROR_SUCCESS) {
            connections->push_back(kSharedConnection);
        }
        connections->push_back(tethering::kMobileHotspotAdapter);
        return S_OK;
    }

    HRESULT ReadConnection(REFGUID connection, ConnectionRecord* record) override {
        *record = {};
        record->guid = connection;
        record->status = NCS_CONNECTED;
        record->mediaType = NCM_LAN;
        if (IsEqualGUID(connection, tethering::kMobileHotspotAdapter)) {
            record->name = L"Mobile Hotspot";
            record->deviceName = L"Windows' Mobile Hotspot";
            std::lock_guard lock(m_mutex);
            record->sharing = m_hotspotSide;
            return S_OK;
        }
        if (!IsEqualGUID(connection, kSharedConnection)) {
            return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        }
        std::wstring name;
        if (const DWORD error = tethering::QuerySharedConnection(m_hotspot, name); error != ERROR_SUCCESS) {
            return HRESULT_FROM_WIN32(error);
        }
        record->name = name.empty() ? std::wstring(L"Internet connection") : name;
        record->deviceName = L"Shared by Windows' Mobile Hotspot";
        std::lock_guard lock(m_mutex);
        record->sharing = m_sharedSide;
        return S_OK;
    }

    HRESULT SetSharing(REFGUID connection, SharingSide side) override {
        std::lock_guard lock(m_mutex);
        if (IsEqualGUID(connection, tethering::kMobileHotspotAdapter)) {
            m_hotspotSide = side;
            return S_OK;
        }
        if (IsEqualGUID(connection, kSharedConnection)) {
            m_sharedSide = side;
            return S_OK;
        }
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }

private:
    wlansvc::Backend& m_hotspot;
    std::mutex m_mutex;
    SharingSide m_sharedSide = SharingSide::Off;  // guarded by m_mutex
    SharingSide m_hotspotSide = SharingSide::Off; // guarded by m_mutex
};

} // namespace

std::unique_ptr<SharingBackend> CreateMobileHotspotSharing(wlansvc::Backend& hotspot) {
    return std::make_unique<MobileHotspotSharing>(hotspot);
}

} // namespace pondwick::sharing
