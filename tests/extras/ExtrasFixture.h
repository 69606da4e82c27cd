// The main window with its extras, offscreen over a simulated machine, with the machine's device calls and
// the clock replaced by the test's.
#pragma once

#include "../hotspot/HotspotFixture.h"
#include "core/WlanStation.h"
#include "extras/Extras.h"
#include "platform/ui/menu.h"

#include <map>
#include <memory>
#include <optional>

namespace pondwick::test {

inline constexpr BYTE kMacA[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
inline constexpr BYTE kMacB[6] = {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0x01};
inline constexpr devices::MacAddress kAddressA = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
inline constexpr devices::MacAddress kAddressB = {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0x01};

class ExtrasTest : public HotspotTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Queues a station event into the window's sink, as the manager would from its thread.
    void Station(bool joined, const BYTE* mac);
    void JoinAndWait(std::initializer_list<const BYTE*> macs);
    // Answers the next popup menu with `choice` (0: dismissed) and keeps its items.
    void AnswerMenusWith(UINT choice);

    // What the fake machine can do and holds; the window thread's.
    std::map<devices::Capability, bool> m_supports{{devices::Capability::Usage, true},
                                                   {devices::Capability::Kick, true},
                                                   {devices::Capability::Block, true}};
    std::vector<devices::DeviceUsage> m_usage;
    DWORD m_usageError = 0; // what the machine answers when asked for usage
    int m_usageQueries = 0;
    std::function<void()> m_whileAsked; // runs while the machine is asked for usage, before it answers
    std::vector<std::pair<std::string, devices::MacAddress>> m_calls; // "kick", "block", "unblock"
    std::vector<devices::MacAddress> m_blocked;
    std::chrono::steady_clock::time_point m_now{std::chrono::hours(1)};

    // Popup menus seen, and the answer they get.
    std::vector<std::vector<CMenu::Item>> m_menus;
    UINT m_menuChoice = 0;
    // Runs inside a box of the extras once it shows; the box is then ended (Cancel) unless it ended itself.
    std::function<void(CDialog&)> m_onBox;
    std::vector<UINT> m_boxTemplates;
    // The answer to a question (a box with Yes and No), and the questions asked.
    INT_PTR m_answer = IDNO;
    std::vector<WString> m_questions;
    // Whether the desktop has a notification area: none unless a test says so, so that no icon is made.
    bool m_trayAvailable = false;
    // Desktop notifications sent: title and body.
    std::vector<std::pair<WString, WString>> m_notifications;

    // The history lives in the test's own data folder.
    PrivateFolder m_dataHome{"pondwick-extras-data"};
    ScopedEnv m_xdgDataHome{"XDG_DATA_HOME", m_dataHome.Path()};

    std::unique_ptr<extras::WindowExtras> m_extras;

private:
    ui::ModalHook m_previousHook;
};

} // namespace pondwick::test
