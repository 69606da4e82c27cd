// A small dialog of its own for exercising the framework: one of each control, and a record of what its
// window procedure saw.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/message_map.h"

#include <thread>
#include <vector>

inline constexpr UINT kProbeTemplate = 500;
inline constexpr int kProbeEdit = 10;
inline constexpr int kProbeCombo = 11;
inline constexpr int kProbeList = 12;
inline constexpr int kProbeLink = 13;
inline constexpr int kProbeButton = 14;

const pondwick::ui::ResourceModule& ProbeResources();

class ProbeDialog : public CDialog {
public:
    ProbeDialog() : CDialog(kProbeTemplate) {}

    struct Seen {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::thread::id thread;
    };
    std::vector<Seen> seen;   // application messages and timers, in arrival order
    int clicks = 0;           // BN_CLICKED from the button
    std::vector<NMHDR> links; // NM_CLICK headers from the link
    // Ends the dialog with the message's wParam once this many application messages have arrived.
    std::size_t endAfter = 1;
    int value = 0;

    CEdit edit;
    CComboBox combo;
    CListCtrl list;

protected:
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, kProbeCombo, combo);
        DDX_Control(dx, kProbeList, list);
        DDX_Text(dx, kProbeEdit, value);
        DDX_Control(dx, kProbeEdit, edit);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_APP || message == WM_TIMER) {
            seen.push_back({message, wParam, lParam, std::this_thread::get_id()});
            if (seen.size() >= endAfter) {
                EndDialog(static_cast<int>(wParam));
            }
            return 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        using Self = ProbeDialog;
        static const pondwick::ui::MessageMapEntry<Self> kMap[] = {
            pondwick::ui::OnCommand<Self>(BN_CLICKED, kProbeButton, &Self::OnButton),
            pondwick::ui::OnNotify<Self>(NM_CLICK, kProbeLink, &Self::OnLink),
        };
        return pondwick::ui::DispatchMessageMap<Self>(*this, kMap, message, wParam, lParam, result) ||
               CDialog::OnWndMsg(message, wParam, lParam, result);
    }

private:
    void OnButton() { ++clicks; }
    void OnLink(NMHDR* header, LRESULT* result) {
        links.push_back(*header);
        *result = 0;
    }
};
