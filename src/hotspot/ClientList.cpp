// The window's list of joined clients: one row per device, filled in as its resolver finds its addresses.
#include "app/PondwickDlg.h"

#include <cstring>

namespace {

// How long the window waits between looks at the departing devices' resolvers: short beside a resolver's
// cycle, so the window moves again soon after the last of them has ended.
constexpr DWORD kResolverWaitStepMs = 20;

bool SameMac(const CWlanDevice* a, const CWlanDevice* b) {
    return std::memcmp(a->m_MacAddress, b->m_MacAddress, sizeof(a->m_MacAddress)) == 0;
}

} // namespace

void CPondwickDlg::InitClientList() {
    CRect rect;
    m_ListClients.GetClientRect(&rect);
    const int width = (rect.right - rect.left) / 3;
    m_ListClients.InsertColumn(0, TEXT("MAC Address"), LVCFMT_LEFT, width);
    m_ListClients.InsertColumn(1, TEXT("IP Address"), LVCFMT_LEFT, width);
    m_ListClients.InsertColumn(2, TEXT("Host Name"), LVCFMT_LEFT, width);
    m_ListClients.SetExtendedStyle(LVS_EX_GRIDLINES);
}

void CPondwickDlg::OnTimer(UINT_PTR) {
    const int count = m_ListClients.GetItemCount();
    for (int row = 0; row < count; ++row) {
        if (!m_ListClients.GetItemText(row, 1).empty() && !m_ListClients.GetItemText(row, 2).empty()) {
            continue;
        }
        const auto* device = reinterpret_cast<const CWlanDevice*>(m_ListClients.GetItemData(row));
        if (device == nullptr) {
            continue;
        }
        // Whole copies: the resolver may be writing either text right now.
        if (const WString ip = device->GetIpAddress(); !ip.empty()) {
            m_ListClients.SetItemText(row, 1, ip);
        }
        if (const WString host = device->GetHostName(); !host.empty()) {
            m_ListClients.SetItemText(row, 2, host);
        }
    }
    if (m_pExtras != nullptr) {
        m_pExtras->OnTimer();
    }
    Default();
}

void CPondwickDlg::OnStationJoined(CWlanDevice* device) {
    if (device == nullptr) {
        return;
    }
    device->AddRef();
    m_Devices.AddTail(device);
    // Without a thread the device stays listed with empty cells, and its leave has nothing to wait for.
    device->StartResolver();
    AddClientRow(device);
    const CString line = TEXT("Device \"") + device->m_strMacAddress + TEXT("\" joined the hosted network");
    LogActivity(line.c_str());
    if (m_pExtras != nullptr) {
        m_pExtras->OnStationJoined(*device);
    }
}

void CPondwickDlg::AddClientRow(CWlanDevice* device) {
    const int row = m_ListClients.GetItemCount();
    m_ListClients.InsertItem(row, device->m_strMacAddress);
    m_ListClients.SetItemData(row, reinterpret_cast<DWORD_PTR>(device));
}

void CPondwickDlg::OnStationLeft(CWlanDevice* device) {
    if (device == nullptr || m_Devices.IsEmpty()) {
        return;
    }
    const auto position = m_Devices.FindByMac(device->m_MacAddress);
    if (position == nullptr) {
        return;
    }
    CWlanDevice* kept = m_Devices.RemoveAt(position);

    // The wait for the resolver comes once the drain has asked every departing resolver to end, so that a
    // stop with many clients waits for them together, not one after another.
    kept->StopResolver();
    if (m_pExtras != nullptr) {
        m_pExtras->OnStationLeft(*kept);
    }
    RemoveClientRow(kept);
    const CString line = TEXT("Device \"") + device->m_strMacAddress + TEXT("\" left the hosted network");
    LogActivity(line.c_str());
    m_DepartingDevices.AddTail(kept); // takes over the reference that m_Devices held
}

void CPondwickDlg::AwaitDepartingResolvers() {
    // Blocks the window thread until each resolver has finished its current cycle and let go of its device.
    for (auto position = m_DepartingDevices.GetHeadPosition(); position != nullptr;) {
        const CWlanDevice* device = m_DepartingDevices.GetNext(position);
        while (device->IsResolverRunning()) {
            PauseWindowThread(kResolverWaitStepMs);
        }
    }
    m_DepartingDevices.ReleaseAll();
}

void CPondwickDlg::RemoveClientRow(CWlanDevice* device) {
    const int count = m_ListClients.GetItemCount();
    for (int row = 0; row < count; ++row) {
        const auto* rowDevice = reinterpret_cast<const CWlanDevice*>(m_ListClients.GetItemData(row));
        if (rowDevice != nullptr && SameMac(rowDevice, device)) {
            m_ListClients.DeleteItem(row);
            return;
        }
    }
}
