// Control wrappers over their toolkit widgets. Qt code lives here.
#include "platform/ui/controls.h"

#include "platform/ui/qt/dialog_peer.h"
#include "platform/ui/qt/peer.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTableWidget>

using pondwick::ui::ControlKind;
using pondwick::ui::detail::FromQString;
using pondwick::ui::detail::ToQString;
using pondwick::ui::detail::WidgetPeer;

namespace {

// The toolkit widget behind a wrapper when it is attached to a control of the expected kind.
template <class Widget>
Widget* As(const CWnd& wrapper, ControlKind kind) {
    // Resolves the wrapper's handle to its peer and hands back the peer's widget only when the
    // peer's kind matches, which is what makes the static_cast below sound; an unattached wrapper,
    // or one bound to another kind of control, gives nullptr, and each caller then returns its
    // error value.
    HWND window = wrapper.GetSafeHwnd();
    WidgetPeer* peer = window != nullptr ? WidgetPeer::FromHwnd(window) : nullptr;
    if (peer == nullptr || peer->Kind() != kind) {
        return nullptr;
    }
    return static_cast<Widget*>(peer->Widget());
}

// The same lookup as As, but it returns the peer itself, for the state the wrappers keep on the
// peer rather than on the widget: the password character, the up-down range, position and buddy,
// the button icon and the list's extended style.
WidgetPeer* PeerOf(const CWnd& wrapper, ControlKind kind) {
    HWND window = wrapper.GetSafeHwnd();
    WidgetPeer* peer = window != nullptr ? WidgetPeer::FromHwnd(window) : nullptr;
    return peer != nullptr && peer->Kind() == kind ? peer : nullptr;
}

// Item data sits in its own role beside the display text, so setting data never changes what an
// item shows; an item never given data reads back as 0.
constexpr int kItemDataRole = Qt::UserRole + 1;

} // namespace

// Goes through the control's message path, the same EM_SETPASSWORDCHAR the dialog sends for an
// ES_PASSWORD edit when it creates it; GetPasswordChar reads the character back from the peer.
void CEdit::SetPasswordChar(WCHAR ch) {
    SendMessage(EM_SETPASSWORDCHAR, ch, 0);
}

WCHAR CEdit::GetPasswordChar() const {
    WidgetPeer* peer = PeerOf(*this, ControlKind::Edit);
    return peer != nullptr ? peer->passwordChar : 0;
}

void CEdit::SetLimitText(UINT max) {
    SendMessage(EM_LIMITTEXT, max, 0);
}

// Reads the widget's maximum length rather than a stored value, and gives 0 when the wrapper is
// not attached to an edit.
UINT CEdit::GetLimitText() const {
    auto* edit = As<QLineEdit>(*this, ControlKind::Edit);
    return edit != nullptr ? static_cast<UINT>(edit->maxLength()) : 0;
}

// Only statics of the SS_BITMAP type take an image; any other control is left untouched. The image
// is copied onto the peer before it is checked, because the QImage below is built over the peer's
// copy of the pixels, not the caller's, which may go as soon as this returns.
void CStatic::SetImage(const GreyImage& image) {
    WidgetPeer* peer = PeerOf(*this, ControlKind::Static);
    if (peer == nullptr || (peer->Style() & SS_TYPEMASK) != SS_BITMAP) {
        return;
    }
    peer->image = image;
    auto* label = static_cast<QLabel*>(peer->Widget());
    // One byte per pixel with no row padding: a 4 by 3 image needs exactly 12 pixels. A zero or
    // negative size, or any other count, clears both the stored copy and the label.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
        peer->image = {};
        label->clear();
        return;
    }
    // QImage only borrows the pixels; the copy into the pixmap is made before they go.
    const QImage grey(peer->image.pixels.data(), image.width, image.height, image.width,
                      QImage::Format_Grayscale8);
    // Centred, so an image smaller than the control sits in its middle.
    label->setPixmap(QPixmap::fromImage(grey));
    label->setAlignment(Qt::AlignCenter);
}

// Sent as BM_SETIMAGE with IMAGE_ICON, and the message's result is handed back as the previous
// icon. GetIcon reads the peer's icon field instead, and gives nullptr when the wrapper is not a
// button.
HICON CButton::SetIcon(HICON icon) {
    return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
}

HICON CButton::GetIcon() const {
    WidgetPeer* peer = PeerOf(*this, ControlKind::Button);
    return peer != nullptr ? peer->icon : nullptr;
}

// Appends, so the new item's index is the count minus one: the first string added to an empty box
// gets 0.
int CComboBox::AddString(const CString& text) {
    auto* combo = As<QComboBox>(*this, ControlKind::ComboBox);
    if (combo == nullptr) {
        return CB_ERR;
    }
    combo->addItem(ToQString(text));
    return combo->count() - 1;
}

// A negative index appends, as AddString does, and so does an index equal to the count; one beyond
// it fails. With 3 items, -1 and 3 both insert at 3, while 4 gives CB_ERR.
int CComboBox::InsertString(int index, const CString& text) {
    auto* combo = As<QComboBox>(*this, ControlKind::ComboBox);
    if (combo == nullptr || index > combo->count()) {
        return CB_ERR;
    }
    const int at = index < 0 ? combo->count() : index;
    combo->insertItem(at, ToQString(text));
    return at;
}

// Returns the number of items left, not the index removed: deleting one of 3 items gives 2.
int CComboBox::DeleteString(int index) {
    auto* combo = As<QComboBox>(*this, ControlKind::ComboBox);
    if (combo == nullptr || index < 0 || index >= combo->count()) {
        return CB_ERR;
    }
    combo->removeItem(index);
    return combo->count();
}

void CComboBox::ResetContent() {
    if (auto* combo = As<QComboBox>(*this, ControlKind::ComboBox); combo != nullptr) {
        combo->clear();
    }
}

int CComboBox::GetCount() const {
    auto* combo = As<QComboBox>(*this, ControlKind::ComboBox);
    return combo != nullptr ? combo->count() : CB_ERR;
}

int CComboBox::GetCurSel() const {
    auto* combo = As<QComboBox>(*this, ControlKind::ComboBox);
    return combo != nullptr ? combo->currentIndex() : CB_ERR;
}

// An index out of range clears the selection and still returns CB_ERR, which is also the result of
// passing -1 to clear it on purpose. With 3 items, SetCurSel(5) leaves nothing selected.
int CComboBox::SetCurSel(int index) {
    auto* combo = As<QComboBox>(*this, ControlKind::ComboBox);
    if (combo == nullptr) {
        return CB_ERR;
    }
    if (index < 0 || index >= combo->count()) {
        combo->setCurrentIndex(-1);
        return CB_ERR;
    }
    combo->setCurrentIndex(index);
    return index;
}

// Returns 0 on success. The value is widened to 64 bits when stored, so a full pointer fits.
int CComboBox::SetItemData(int index, DWORD_PTR data) {
    auto* combo = As<QComboBox>(*this, ControlKind::ComboBox);
    if (combo == nullptr || index < 0 || index >= combo->count()) {
        return CB_ERR;
    }
    combo->setItemData(index, QVariant::fromValue<qulonglong>(data), kItemDataRole);
    return 0;
}

// A bad index gives CB_ERR converted to DWORD_PTR, that is, every bit set.
DWORD_PTR CComboBox::GetItemData(int index) const {
    auto* combo = As<QComboBox>(*this, ControlKind::ComboBox);
    if (combo == nullptr || index < 0 || index >= combo->count()) {
        return static_cast<DWORD_PTR>(CB_ERR);
    }
    return static_cast<DWORD_PTR>(combo->itemData(index, kItemDataRole).toULongLong());
}

// Cleared first, so a failed lookup leaves the text empty instead of keeping its old contents.
void CComboBox::GetLBText(int index, CString& text) const {
    text.clear();
    auto* combo = As<QComboBox>(*this, ControlKind::ComboBox);
    if (combo != nullptr && index >= 0 && index < combo->count()) {
        text = FromQString(combo->itemText(index));
    }
}

// UDM_SETRANGE carries the upper bound in the low word and the lower bound in the high word. Each
// short is reinterpreted as 16 bits, so a lower bound of -5 travels as 0xFFFB.
void CSpinButtonCtrl::SetRange(short lower, short upper) {
    SendMessage(UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(upper), static_cast<WORD>(lower)));
}

// Stored on the peer only; the current position is not brought into the new range until the next
// SetPos.
void CSpinButtonCtrl::SetRange32(int lower, int upper) {
    if (WidgetPeer* peer = PeerOf(*this, ControlKind::UpDown); peer != nullptr) {
        peer->lower = lower;
        peer->upper = upper;
    }
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const {
    WidgetPeer* peer = PeerOf(*this, ControlKind::UpDown);
    lower = peer != nullptr ? peer->lower : 0;
    upper = peer != nullptr ? peer->upper : 0;
}

// The position is clamped to the range whichever bound is larger: with lower 10 and upper 0,
// SetPos(15) stores 10. With UDS_SETBUDDYINT and a buddy, the buddy's text becomes the clamped
// value in decimal. The result is the position before the call.
int CSpinButtonCtrl::SetPos(int pos) {
    WidgetPeer* peer = PeerOf(*this, ControlKind::UpDown);
    if (peer == nullptr) {
        return 0;
    }
    const int previous = peer->pos;
    peer->pos = std::clamp(pos, std::min(peer->lower, peer->upper), std::max(peer->lower, peer->upper));
    if ((peer->Style() & UDS_SETBUDDYINT) != 0 && peer->buddy != nullptr) {
        peer->buddy->SetText(FromQString(QString::number(peer->pos)));
    }
    return previous;
}

int CSpinButtonCtrl::GetPos() const {
    WidgetPeer* peer = PeerOf(*this, ControlKind::UpDown);
    return peer != nullptr ? peer->pos : 0;
}

// The old buddy is reported through its generic wrapper. The new one is found from its handle, so
// a null or unattached window clears the buddy. Returns nullptr when this wrapper is not an
// up-down.
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
    WidgetPeer* peer = PeerOf(*this, ControlKind::UpDown);
    if (peer == nullptr) {
        return nullptr;
    }
    CWnd* previous = peer->buddy != nullptr ? &peer->buddy->GenericWrapper() : nullptr;
    peer->buddy = buddy != nullptr && buddy->GetSafeHwnd() != nullptr
                      ? WidgetPeer::FromHwnd(buddy->GetSafeHwnd())
                      : nullptr;
    return previous;
}

CWnd* CSpinButtonCtrl::GetBuddy() const {
    WidgetPeer* peer = PeerOf(*this, ControlKind::UpDown);
    return peer != nullptr && peer->buddy != nullptr ? &peer->buddy->GenericWrapper() : nullptr;
}

// A column past the end is appended: with 2 columns, inserting at 7 gives column 2, and that index
// is returned. The low two bits of format pick the heading's alignment: 1 right, 2 centred,
// anything else left. A negative width keeps the toolkit's default.
int CListCtrl::InsertColumn(int column, const CString& heading, int format, int width) {
    auto* table = As<QTableWidget>(*this, ControlKind::ListView);
    if (table == nullptr || column < 0) {
        return -1;
    }
    const int at = std::min(column, table->columnCount());
    table->insertColumn(at);
    auto* header = new QTableWidgetItem(ToQString(heading));
    header->setTextAlignment((format & 0x3) == 1   ? Qt::AlignRight | Qt::AlignVCenter
                             : (format & 0x3) == 2 ? Qt::AlignHCenter | Qt::AlignVCenter
                                                   : Qt::AlignLeft | Qt::AlignVCenter);
    table->setHorizontalHeaderItem(at, header);
    if (width >= 0) {
        table->setColumnWidth(at, width);
    }
    return at;
}

int CListCtrl::GetColumnCount() const {
    auto* table = As<QTableWidget>(*this, ControlKind::ListView);
    return table != nullptr ? table->columnCount() : 0;
}

// Rows past the end are appended the same way. The text goes into a new cell in column 0, which is
// also where item data and the row's selection index are kept.
int CListCtrl::InsertItem(int item, const CString& text) {
    auto* table = As<QTableWidget>(*this, ControlKind::ListView);
    if (table == nullptr || item < 0) {
        return -1;
    }
    const int at = std::min(item, table->rowCount());
    table->insertRow(at);
    table->setItem(at, 0, new QTableWidgetItem(ToQString(text)));
    return at;
}

// An existing cell keeps its data and only takes the new text; an empty cell gets a fresh item.
BOOL CListCtrl::SetItemText(int item, int subItem, const CString& text) {
    auto* table = As<QTableWidget>(*this, ControlKind::ListView);
    if (table == nullptr || item < 0 || item >= table->rowCount() || subItem < 0 ||
        subItem >= table->columnCount()) {
        return FALSE;
    }
    if (QTableWidgetItem* cell = table->item(item, subItem); cell != nullptr) {
        cell->setText(ToQString(text));
    } else {
        table->setItem(item, subItem, new QTableWidgetItem(ToQString(text)));
    }
    return TRUE;
}

// subItem is not checked against the column count; a cell past the last column has no item, so it
// reads as an empty string.
CString CListCtrl::GetItemText(int item, int subItem) const {
    auto* table = As<QTableWidget>(*this, ControlKind::ListView);
    if (table == nullptr || item < 0 || item >= table->rowCount() || subItem < 0) {
        return {};
    }
    const QTableWidgetItem* cell = table->item(item, subItem);
    return cell != nullptr ? FromQString(cell->text()) : CString();
}

// Data lives on the row's column-0 cell; a row without one gets an empty cell so the data has
// somewhere to go.
BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
    auto* table = As<QTableWidget>(*this, ControlKind::ListView);
    if (table == nullptr || item < 0 || item >= table->rowCount()) {
        return FALSE;
    }
    QTableWidgetItem* cell = table->item(item, 0);
    if (cell == nullptr) {
        cell = new QTableWidgetItem();
        table->setItem(item, 0, cell);
    }
    cell->setData(kItemDataRole, QVariant::fromValue<qulonglong>(data));
    return TRUE;
}

// Gives 0 for a bad row or for a row without a column-0 cell, the same result as a row whose data
// is 0.
DWORD_PTR CListCtrl::GetItemData(int item) const {
    auto* table = As<QTableWidget>(*this, ControlKind::ListView);
    if (table == nullptr || item < 0 || item >= table->rowCount() || table->item(item, 0) == nullptr) {
        return 0;
    }
    return static_cast<DWORD_PTR>(table->item(item, 0)->data(kItemDataRole).toULongLong());
}

BOOL CListCtrl::DeleteItem(int item) {
    auto* table = As<QTableWidget>(*this, ControlKind::ListView);
    if (table == nullptr || item < 0 || item >= table->rowCount()) {
        return FALSE;
    }
    table->removeRow(item);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    auto* table = As<QTableWidget>(*this, ControlKind::ListView);
    if (table == nullptr) {
        return FALSE;
    }
    table->setRowCount(0);
    return TRUE;
}

int CListCtrl::GetItemCount() const {
    auto* table = As<QTableWidget>(*this, ControlKind::ListView);
    return table != nullptr ? table->rowCount() : 0;
}

// Searches after start, so -1 (or anything lower) begins at row 0, and passing the row just found
// looks for the next match. Returns -1 when nothing matches.
int CListCtrl::FindItemByData(DWORD_PTR data, int start) const {
    const int count = GetItemCount();
    for (int item = std::max(start + 1, 0); item < count; ++item) {
        if (GetItemData(item) == data) {
            return item;
        }
    }
    return -1;
}

// Uses the same start rule as FindItemByData. Without LVNI_SELECTED in flags it returns the next
// row whatever its state; with it, the next row that has any selected cell.
int CListCtrl::GetNextItem(int start, int flags) const {
    auto* table = As<QTableWidget>(*this, ControlKind::ListView);
    if (table == nullptr) {
        return -1;
    }
    for (int item = std::max(start + 1, 0); item < table->rowCount(); ++item) {
        // Without full-row selection a click selects the cell clicked; the item is its row.
        if ((flags & LVNI_SELECTED) == 0 ||
            table->selectionModel()->rowIntersectsSelection(item, QModelIndex())) {
            return item;
        }
    }
    return -1;
}

// Selection is applied to the whole row through its column-0 index. Focus can only be given: a
// mask with LVIS_FOCUSED and a state without it leaves the current row as it is. NoUpdate moves
// the current row without touching the selection.
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    auto* table = As<QTableWidget>(*this, ControlKind::ListView);
    if (table == nullptr || item < 0 || item >= table->rowCount()) {
        return FALSE;
    }
    const QModelIndex index = table->model()->index(item, 0);
    if ((mask & LVIS_SELECTED) != 0) {
        table->selectionModel()->select(
            index,
            ((state & LVIS_SELECTED) != 0 ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                QItemSelectionModel::Rows);
    }
    if ((mask & LVIS_FOCUSED) != 0 && (state & LVIS_FOCUSED) != 0) {
        table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    return TRUE;
}

BOOL CListCtrl::GetItemRect(int item, RECT* rect, UINT) const {
    auto* table = As<QTableWidget>(*this, ControlKind::ListView);
    if (table == nullptr || rect == nullptr || item < 0 || item >= table->rowCount() ||
        table->columnCount() == 0) {
        return FALSE;
    }
    // The row's rectangle spans its first to its last column, in viewport coordinates. A list
    // without columns has no such rectangle and gives FALSE.
    QRect row = table->visualRect(table->model()->index(item, 0))
                    .united(table->visualRect(table->model()->index(item, table->columnCount() - 1)));
    // Shifted by where the viewport sits within the table, so the result is relative to the list
    // view as a whole. The toolkit's right and bottom edges are inclusive and RECT's are
    // exclusive, hence the + 1 below.
    row.translate(table->viewport()->pos() - table->contentsRect().topLeft());
    *rect = RECT{row.left(), row.top(), row.right() + 1, row.bottom() + 1};
    return TRUE;
}

// Only gridlines and full-row selection change the widget. The whole value is kept on the peer and
// returned unchanged by GetExtendedStyle, including bits with no effect here. Returns the previous
// value, or 0 when the wrapper is not a list view.
DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
    WidgetPeer* peer = PeerOf(*this, ControlKind::ListView);
    if (peer == nullptr) {
        return 0;
    }
    const DWORD previous = peer->listExStyle;
    peer->listExStyle = exStyle;
    auto* table = static_cast<QTableWidget*>(peer->Widget());
    table->setShowGrid((exStyle & LVS_EX_GRIDLINES) != 0);
    table->setSelectionBehavior((exStyle & LVS_EX_FULLROWSELECT) != 0 ? QAbstractItemView::SelectRows
                                                                      : QAbstractItemView::SelectItems);
    return previous;
}

DWORD CListCtrl::GetExtendedStyle() const {
    WidgetPeer* peer = PeerOf(*this, ControlKind::ListView);
    return peer != nullptr ? peer->listExStyle : 0;
}
