/*
 * Builds the window's extras over fakes: every device action, the clock, the tray check and
 * notifications are lambdas that read or record the fixture's fields, and a modal hook answers
 * questions, popup menus and the extras' boxes without showing them. SetUp installs the hook and
 * keeps the previous one, which TearDown restores before detaching the extras. Station and
 * JoinAndWait feed station events into the window's notification sink, and JoinAndWait waits until
 * the list has grown by one row per MAC.
 */
#include "ExtrasFixture.h"

namespace pondwick::test {

void ExtrasTest::SetUp() {
    HotspotTest::SetUp();
    PresetService(TEXT("Cafe"), 5, TEXT("first-secret"));
    extras::ExtrasEnvironment environment;
    environment.actions.supports = [this](devices::Capability what) { return m_supports[what]; };
    environment.actions.whyUnsupported = [](devices::Capability) {
        return std::wstring(L"The hosted network has no such control.");
    };
    // Counts every ask and runs m_whileAsked before answering; on a nonzero m_usageError it hands
    // back an empty list with that error.
    environment.actions.queryUsage = [this](std::vector<devices::DeviceUsage>& usage) -> DWORD {
        ++m_usageQueries;
        if (m_whileAsked) {
            m_whileAsked();
        }
        usage = m_usageError == 0 ? m_usage : std::vector<devices::DeviceUsage>{};
        return m_usageError;
    };
    // Makes one fake per action name; each call appends the name and MAC to m_calls and returns 0.
    const auto record = [this](const char* what) {
        return [this, what](const devices::MacAddress& mac) -> DWORD {
            m_calls.emplace_back(what, mac);
            return 0;
        };
    };
    environment.actions.kick = record("kick");
    environment.actions.block = record("block");
    environment.actions.unblock = record("unblock");
    environment.actions.queryBlocked = [this](std::vector<devices::MacAddress>& blocked) -> DWORD {
        blocked = m_blocked;
        return 0;
    };
    environment.clock = [this] { return m_now; };
    environment.trayAvailable = [this] { return m_trayAvailable; };
    environment.notify = [this](const CString& title, const CString& body) {
        m_notifications.emplace_back(title, body);
        return true;
    };
    m_extras = std::make_unique<extras::WindowExtras>(dlg, std::move(environment));
    dlg.SetExtras(m_extras.get());

    m_previousHook = ui::SetModalHook([this](const ui::ModalRequest& request) -> std::optional<INT_PTR> {
        // The low four bits of the type select the buttons, so only Yes/No boxes get m_answer;
        // other message boxes fall through to the previous hook.
        if (request.kind == ui::ModalRequest::Kind::MessageBox && (request.type & 0x0F) == MB_YESNO) {
            m_questions.push_back(request.text);
            return m_answer;
        }
        if (request.kind == ui::ModalRequest::Kind::PopupMenu) {
            m_menus.push_back(request.menu->Items());
            return m_menuChoice;
        }
        // Any dialog other than the main window is an extras box: its template is recorded,
        // m_onBox runs inside it, and it then ends with Cancel.
        if (request.kind == ui::ModalRequest::Kind::Dialog && request.dialog != &dlg) {
            m_boxTemplates.push_back(request.templateId);
            if (m_onBox) {
                m_onBox(*request.dialog);
            }
            return IDCANCEL;
        }
        // Requests this hook does not take go to the previous hook, or get no answer if there is
        // none.
        return m_previousHook ? m_previousHook(request) : std::nullopt;
    });
}

void ExtrasTest::TearDown() {
    ui::SetModalHook(std::move(m_previousHook));
    dlg.SetExtras(nullptr);
    HotspotTest::TearDown();
}

void ExtrasTest::Station(bool joined, const BYTE* mac) {
    CWlanStation* station = new CWlanStation(mac);
    if (joined) {
        dlg.m_pNotificationSink->NotifyStationJoined(station);
    } else {
        dlg.m_pNotificationSink->NotifyStationLeft(station);
    }
    station->Release();
}

void ExtrasTest::JoinAndWait(std::initializer_list<const BYTE*> macs) {
    const int before = dlg.m_ListClients.GetItemCount();
    for (const BYTE* mac : macs) {
        Station(true, mac);
    }
    // Waits for the count before the joins plus the number of MACs, e.g. 2 rows when two MACs join
    // an empty list.
    WaitFor([&] { return dlg.m_ListClients.GetItemCount() == before + static_cast<int>(macs.size()); });
}

void ExtrasTest::AnswerMenusWith(UINT choice) {
    m_menuChoice = choice;
}

} // namespace pondwick::test
