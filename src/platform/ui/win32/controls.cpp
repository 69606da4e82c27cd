// Control wrappers over the system's controls, by their messages. Windows code lives here.
#include "platform/ui/controls.h"

#include "platform/ui/win32/peer.h"

#include <algorithm>

// Wraps the system's edit, button, combo box, up-down and list-view controls by sending window
// messages to the handle held in m_hWnd. Most getters, and every combo box call, go through Send,
// which returns a fixed value when no window is attached, so an unbound wrapper reports 0, -1,
// CB_ERR or an empty string and sends nothing. The list-view calls fill LVITEMW, LVCOLUMNW or
// LVFINDINFOW structures on the stack. Some also check indices against GetItemCount and
// GetColumnCount before the control sees them, since the control does not refuse every bad index
// itself.
void CEdit::SetPasswordChar(WCHAR ch) {
    SendMessage(EM_SETPASSWORDCHAR, ch, 0);
}

WCHAR CEdit::GetPasswordChar() const {
    return m_hWnd != nullptr ? static_cast<WCHAR>(SendMessageW(m_hWnd, EM_GETPASSWORDCHAR, 0, 0)) : 0;
}

void CEdit::SetLimitText(UINT max) {
    SendMessage(EM_LIMITTEXT, max, 0);
}

UINT CEdit::GetLimitText() const {
    return m_hWnd != nullptr ? static_cast<UINT>(SendMessageW(m_hWnd, EM_GETLIMITTEXT, 0, 0)) : 0;
}

HICON CButton::SetIcon(HICON icon) {
    return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
}

HICON CButton::GetIcon() const {
    return m_hWnd != nullptr ? reinterpret_cast<HICON>(SendMessageW(m_hWnd, BM_GETIMAGE, IMAGE_ICON, 0))
                             : nullptr;
}

namespace {
// Returns `detached` without sending when the window is null, so each caller chooses what an
// unbound wrapper reports: CB_ERR for indices and counts, 0 for data and styles.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT detached) {
    return window != nullptr ? SendMessageW(window, message, wParam, lParam) : detached;
}
} // namespace

int CComboBox::AddString(const CString& text) {
    return static_cast<int>(Send(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()), CB_ERR));
}

int CComboBox::InsertString(int index, const CString& text) {
    return static_cast<int>(Send(m_hWnd, CB_INSERTSTRING, static_cast<WPARAM>(index),
                                 reinterpret_cast<LPARAM>(text.c_str()), CB_ERR));
}

int CComboBox::DeleteString(int index) {
    return static_cast<int>(Send(m_hWnd, CB_DELETESTRING, static_cast<WPARAM>(index), 0, CB_ERR));
}

void CComboBox::ResetContent() {
    Send(m_hWnd, CB_RESETCONTENT, 0, 0, 0);
}

int CComboBox::GetCount() const {
    return static_cast<int>(Send(m_hWnd, CB_GETCOUNT, 0, 0, CB_ERR));
}

int CComboBox::GetCurSel() const {
    return static_cast<int>(Send(m_hWnd, CB_GETCURSEL, 0, 0, CB_ERR));
}

int CComboBox::SetCurSel(int index) {
    if (m_hWnd == nullptr) {
        return CB_ERR;
    }
    // An index outside the list clears the selection, as the system documents it; not every implementation
    // of the control does so by itself.
    if (index < 0 || index >= GetCount()) {
        // A WPARAM of -1 removes the selection; CB_ERR is still returned so the caller sees the
        // index as rejected.
        SendMessageW(m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        return CB_ERR;
    }
    return static_cast<int>(SendMessageW(m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0));
}

int CComboBox::SetItemData(int index, DWORD_PTR data) {
    const auto result =
        Send(m_hWnd, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data), CB_ERR);
    // Any answer other than CB_ERR is reduced to 0. A null window also gives CB_ERR.
    return result == CB_ERR ? CB_ERR : 0;
}

DWORD_PTR CComboBox::GetItemData(int index) const {
    return static_cast<DWORD_PTR>(Send(m_hWnd, CB_GETITEMDATA, static_cast<WPARAM>(index), 0, CB_ERR));
}

void CComboBox::GetLBText(int index, CString& text) const {
    // Cleared first so that every failing path leaves the string empty.
    text.clear();
    const auto length = Send(m_hWnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0, CB_ERR);
    if (length == CB_ERR) {
        return;
    }
    // One extra character for the terminator the control writes. For example, a 5-character item
    // gets a buffer of 6.
    text.resize(static_cast<std::size_t>(length) + 1);
    const auto copied =
        Send(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()), CB_ERR);
    // The count the control returns excludes the terminator, so resizing to it drops the trailing
    // zero; in the example above, 6 shrinks back to 5. A failed copy leaves the string empty.
    text.resize(copied == CB_ERR ? 0 : static_cast<std::size_t>(copied));
}

void CSpinButtonCtrl::SetRange(short lower, short upper) {
    // The old message packs both limits into LPARAM, with upper in the low word and lower in the
    // high word, each cut to 16 bits. SetRange(0, 100) sends MAKELPARAM(100, 0).
    SendMessage(UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(upper), static_cast<WORD>(lower)));
}

void CSpinButtonCtrl::SetRange32(int lower, int upper) {
    // The 32-bit form carries lower in WPARAM and upper in LPARAM, with no 16-bit limit.
    SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(lower), static_cast<LPARAM>(upper));
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const {
    // Both outputs start at 0, so an unbound control reports the range 0 to 0.
    lower = 0;
    upper = 0;
    if (m_hWnd != nullptr) {
        SendMessageW(m_hWnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower),
                     reinterpret_cast<LPARAM>(&upper));
    }
}

int CSpinButtonCtrl::SetPos(int pos) {
    // UDM_SETPOS32 takes the position in LPARAM and answers with the previous position.
    return static_cast<int>(SendMessage(UDM_SETPOS32, 0, pos));
}

int CSpinButtonCtrl::GetPos() const {
    return static_cast<int>(Send(m_hWnd, UDM_GETPOS32, 0, 0, 0));
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
    // Read before the new buddy is sent, because afterwards the control would report the new one.
    const CWnd* previous = GetBuddy();
    SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy != nullptr ? buddy->GetSafeHwnd() : nullptr), 0);
    // The const comes only from the local; the wrapper is returned as the mutable one GetBuddy
    // found.
    return const_cast<CWnd*>(previous);
}

CWnd* CSpinButtonCtrl::GetBuddy() const {
    // Maps the buddy's handle back to a wrapper. It finds the dialog peer whose window holds it,
    // then that dialog's peer for the control, then its generic wrapper. A buddy outside any
    // framework dialog, or one that is not a direct child of it, gives null.
    auto* buddy = reinterpret_cast<HWND>(Send(m_hWnd, UDM_GETBUDDY, 0, 0, 0));
    auto* dialog = buddy != nullptr ? pondwick::ui::detail::DialogPeer::Containing(buddy) : nullptr;
    pondwick::ui::detail::WidgetPeer* peer = dialog != nullptr ? dialog->Control(buddy) : nullptr;
    return peer != nullptr ? &peer->GenericWrapper() : nullptr;
}

int CListCtrl::InsertColumn(int column, const CString& heading, int format, int width) {
    if (m_hWnd == nullptr || column < 0) {
        return -1;
    }
    LVCOLUMNW lvc{};
    // LVCF_WIDTH is set only for a width of 0 or more, so a negative width leaves the column's
    // width out of the request.
    lvc.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM | (width >= 0 ? LVCF_WIDTH : 0);
    lvc.fmt = format;
    lvc.cx = width;
    lvc.pszText = const_cast<LPWSTR>(heading.c_str());
    lvc.iSubItem = column;
    // The control answers with the new column's index, or -1 on failure.
    return static_cast<int>(
        SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&lvc)));
}

int CListCtrl::GetColumnCount() const {
    // Columns are counted through the header control the list view owns. With no window or no
    // header, the count is 0.
    HWND header = reinterpret_cast<HWND>(Send(m_hWnd, LVM_GETHEADER, 0, 0, 0));
    return header != nullptr ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

int CListCtrl::InsertItem(int item, const CString& text) {
    if (m_hWnd == nullptr || item < 0) {
        return -1;
    }
    LVITEMW lvi{};
    lvi.mask = LVIF_TEXT;
    lvi.iItem = item;
    lvi.pszText = const_cast<LPWSTR>(text.c_str());
    // The control answers with the index it gave the new item, or -1. Item data is set separately
    // through SetItemData.
    return static_cast<int>(SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&lvi)));
}

BOOL CListCtrl::SetItemText(int item, int subItem, const CString& text) {
    // The control accepts any sub-item silently; one past the columns is refused as the caller would expect.
    if (m_hWnd == nullptr || item < 0 || item >= GetItemCount() || subItem < 0 ||
        subItem >= GetColumnCount()) {
        return FALSE;
    }
    LVITEMW lvi{};
    // LVM_SETITEMTEXTW reads only iSubItem and pszText; the item index travels in WPARAM.
    lvi.iSubItem = subItem;
    lvi.pszText = const_cast<LPWSTR>(text.c_str());
    return SendMessageW(m_hWnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(item),
                        reinterpret_cast<LPARAM>(&lvi)) != 0
               ? TRUE
               : FALSE;
}

CString CListCtrl::GetItemText(int item, int subItem) const {
    if (m_hWnd == nullptr || item < 0 || item >= GetItemCount() || subItem < 0) {
        return {};
    }
    // The control copies at most the buffer's size and says how much it copied; grow until the text fits.
    for (std::size_t size = 256;; size *= 4) {
        CString text(size, L'\0');
        LVITEMW lvi{};
        lvi.iSubItem = subItem;
        lvi.pszText = text.data();
        // cchTextMax counts characters including the terminator.
        lvi.cchTextMax = static_cast<int>(size);
        const auto copied = static_cast<std::size_t>(SendMessageW(
            m_hWnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lvi)));
        // A count of size - 2 or less proves the text fit. A count of size - 1 may mean it was cut
        // short, so the buffer grows fourfold: 256, 1024, 4096, up to 1048576 characters, where
        // the loop stops whatever was copied.
        if (copied + 1 < size || size >= (1u << 20)) {
            // Trims the zero padding after the text; min keeps the length within the buffer.
            text.resize(std::min(copied, size));
            return text;
        }
    }
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
    if (m_hWnd == nullptr || item < 0) {
        return FALSE;
    }
    LVITEMW lvi{};
    // With only LVIF_PARAM set, the control stores lParam and leaves the item's text and state
    // alone.
    lvi.mask = LVIF_PARAM;
    lvi.iItem = item;
    lvi.lParam = static_cast<LPARAM>(data);
    return SendMessageW(m_hWnd, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&lvi)) != 0 ? TRUE : FALSE;
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
    if (m_hWnd == nullptr || item < 0) {
        return 0;
    }
    LVITEMW lvi{};
    lvi.mask = LVIF_PARAM;
    lvi.iItem = item;
    // On success the same structure receives lParam. A failed call and stored data of 0 both give
    // 0.
    return SendMessageW(m_hWnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&lvi)) != 0
               ? static_cast<DWORD_PTR>(lvi.lParam)
               : 0;
}

BOOL CListCtrl::DeleteItem(int item) {
    return Send(m_hWnd, LVM_DELETEITEM, static_cast<WPARAM>(item), 0, 0) != 0 ? TRUE : FALSE;
}

BOOL CListCtrl::DeleteAllItems() {
    return Send(m_hWnd, LVM_DELETEALLITEMS, 0, 0, 0) != 0 ? TRUE : FALSE;
}

int CListCtrl::GetItemCount() const {
    return static_cast<int>(Send(m_hWnd, LVM_GETITEMCOUNT, 0, 0, 0));
}

int CListCtrl::FindItemByData(DWORD_PTR data, int start) const {
    if (m_hWnd == nullptr) {
        return -1;
    }
    LVFINDINFOW find{};
    // Matches items by the lParam stored through SetItemData.
    find.flags = LVFI_PARAM;
    find.lParam = static_cast<LPARAM>(data);
    // Searching begins after `start`, and -1 searches from the first item. The answer is -1 when
    // nothing matches.
    return static_cast<int>(
        SendMessageW(m_hWnd, LVM_FINDITEMW, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(&find)));
}

int CListCtrl::GetNextItem(int start, int flags) const {
    // The flags go in the low word of LPARAM and are cut to 16 bits.
    return m_hWnd != nullptr
               ? static_cast<int>(SendMessageW(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(start),
                                               MAKELPARAM(static_cast<WORD>(flags), 0)))
               : -1;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    if (m_hWnd == nullptr || item < 0) {
        return FALSE;
    }
    LVITEMW lvi{};
    // Only the bits set in stateMask change; the other bits of state are ignored.
    lvi.state = state;
    lvi.stateMask = mask;
    return SendMessageW(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(item),
                        reinterpret_cast<LPARAM>(&lvi)) != 0
               ? TRUE
               : FALSE;
}

BOOL CListCtrl::GetItemRect(int item, RECT* rect, UINT code) const {
    if (m_hWnd == nullptr || rect == nullptr || item < 0) {
        return FALSE;
    }
    // LVM_GETITEMRECT reads which part to measure from rect->left and overwrites the whole
    // rectangle with the result.
    rect->left = static_cast<LONG>(code);
    return SendMessageW(m_hWnd, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(rect)) !=
                   0
               ? TRUE
               : FALSE;
}

DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
    // A WPARAM of 0 applies every bit of exStyle. The control answers with the previous extended
    // style.
    return static_cast<DWORD>(Send(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(exStyle), 0));
}

DWORD CListCtrl::GetExtendedStyle() const {
    return static_cast<DWORD>(Send(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0, 0));
}
