// Wrappers of the controls a dialog template can hold, attached through DDX_Control. Only portable code
// lives here.
#pragma once

#include "platform/ui/wnd.h"

class CEdit : public CWnd {
public:
    // 0 shows the text in clear and drops ES_PASSWORD; any other character masks it and sets the style.
    void SetPasswordChar(WCHAR ch);
    WCHAR GetPasswordChar() const;
    // The most UTF-16 units the user can enter or paste; 0 restores the default limit.
    void SetLimitText(UINT max);
    UINT GetLimitText() const;
};

class CStatic : public CWnd {
public:
    // A static with SS_BITMAP: shows the image at its size, centred; an empty image shows none.
    void SetImage(const GreyImage& image);
};

class CButton : public CWnd {
public:
    // Returns the icon shown before.
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
};

// A drop-down list. Indexes are 0-based; CB_ERR on failure.
class CComboBox : public CWnd {
public:
    int AddString(const CString& text);
    int InsertString(int index, const CString& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    // -1 clears the selection; CB_ERR for an index outside the list.
    int SetCurSel(int index);
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    void GetLBText(int index, CString& text) const;
};

// An up-down control; with UDS_SETBUDDYINT it writes its position into its buddy as decimal text.
class CSpinButtonCtrl : public CWnd {
public:
    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange32(int& lower, int& upper) const;
    int SetPos(int pos);
    int GetPos() const;
    CWnd* SetBuddy(CWnd* buddy);
    CWnd* GetBuddy() const;
};

// A text with <a>...</a> links; a click on a link sends WM_NOTIFY with NM_CLICK to the dialog.
class CLinkCtrl : public CWnd {};

// A list view in report view.
class CListCtrl : public CWnd {
public:
    int InsertColumn(int column, const CString& heading, int format = LVCFMT_LEFT, int width = -1);
    int GetColumnCount() const;
    int InsertItem(int item, const CString& text);
    BOOL SetItemText(int item, int subItem, const CString& text);
    CString GetItemText(int item, int subItem) const;
    BOOL SetItemData(int item, DWORD_PTR data);
    DWORD_PTR GetItemData(int item) const;
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    // The first item from `start + 1` on whose data is `data`, or -1.
    int FindItemByData(DWORD_PTR data, int start = -1) const;
    // The next item after `start` (-1: from the first) with the state `flags` asks for (LVNI_SELECTED), or
    // -1.
    int GetNextItem(int start, int flags) const;
    // Sets the bits of `mask` (LVIS_SELECTED, LVIS_FOCUSED) to those of `state`.
    BOOL SetItemState(int item, UINT state, UINT mask);
    // The item's whole row (LVIR_BOUNDS) in the list's client coordinates.
    BOOL GetItemRect(int item, RECT* rect, UINT code) const;
    DWORD SetExtendedStyle(DWORD exStyle);
    DWORD GetExtendedStyle() const;
};
