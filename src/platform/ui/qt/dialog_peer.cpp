// Dialog peers: building the window from its template, the modal loop, timers and the window menu. Qt code
// lives here.
#include "platform/ui/qt/dialog_peer.h"

#include "platform/ui/edge.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/qt/icon.h"
#include "platform/ui/qt/menu.h"
#include "platform/ui/qt/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

namespace pondwick::ui::detail {

namespace {

// Faces tried, in order, for the desktop's dialog font; the first installed one wins. The condensed face is
// nearest in width to the dialog font the templates were laid out with.
const char* const kDialogFaces[] = {"Tahoma", "DejaVu Sans Condensed", "DejaVu Sans", "Liberation Sans"};

// Keeps the requested face when it is installed, except for the MS Shell Dlg names, which always
// fall through to kDialogFaces. If none of those is installed either, the toolkit's general system
// font is used.
QString ChooseFace(const QString& requested) {
    const QStringList installed = QFontDatabase::families();
    if (!requested.startsWith(QLatin1String("MS Shell Dlg")) && installed.contains(requested)) {
        return requested;
    }
    for (const char* face : kDialogFaces) {
        if (installed.contains(QLatin1String(face))) {
            return QLatin1String(face);
        }
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

// Only the centred and right types are mapped; left text and every other static type, icons and
// bitmaps included, align left.
Qt::Alignment StaticAlignment(DWORD style) {
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        return Qt::AlignHCenter | Qt::AlignTop;
    case SS_RIGHT:
        return Qt::AlignRight | Qt::AlignTop;
    default:
        return Qt::AlignLeft | Qt::AlignTop;
    }
}

} // namespace

QFont DialogFont(const DialogTemplate& dialogTemplate) {
    QFont font(
        ChooseFace(dialogTemplate.fontFace != nullptr ? ToQString(dialogTemplate.fontFace) : QString()));
    // Points at 96 dots per inch, rounded as the desktop does, so the layout does not follow the screen's DPI
    // setting of the moment.
    const int points = dialogTemplate.pointSize != 0 ? dialogTemplate.pointSize : 8;
    // Adding 36, half of 72, rounds to the nearest pixel: the default 8 points gives 804 / 72 = 11
    // pixels.
    font.setPixelSize((points * 96 + 36) / 72);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

BaseUnits MeasureBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The base width is the average advance of the 52 letters, rounded: width / 26 is twice the
    // average, truncated, and (+ 1) / 2 halves it, rounding up. A total of 338 pixels gives 13,
    // then 7, for an average of 6.5. The base height is the font's line height.
    return {(width / 26 + 1) / 2, metrics.height()};
}

QRect DialogUnitsToPixels(BaseUnits units, int x, int y, int cx, int cy) {
    // Rounded to nearest, as the desktop maps dialog rectangles.
    const auto scale = [](int value, int base, int divisor) {
        // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of
        // the base height. With base units 6 by 13, x = 7 gives (42 + 2) / 4 = 11 pixels. Negative
        // values round away from zero the same way, so the mapping is symmetric about 0.
        return (value * base + (value >= 0 ? divisor / 2 : -divisor / 2)) / divisor;
    };
    const int left = scale(x, units.x, 4);
    const int top = scale(y, units.y, 8);
    // Width and height come from the converted far edges minus the converted near ones, not from
    // converting cx and cy, so two controls that touch in dialog units still touch in pixels.
    return QRect(left, top, scale(x + cx, units.x, 4) - left, scale(y + cy, units.y, 8) - top);
}

// The dialog is itself a peer with no parent, no widget yet and id 0. Order matters here: the font
// is set before the base units are measured from it, the units exist before any control is placed,
// and the handle is registered only after the controls exist and the post target is set.
DialogPeer::DialogPeer(CDialog& owner, const DialogTemplate& dialogTemplate, QWidget* ownerWidget)
    : WidgetPeer(nullptr, nullptr, 0, ControlKind::Static, dialogTemplate.style), m_owner(owner),
      m_template(dialogTemplate), m_window(nullptr), m_postTarget(nullptr) {
    // CustomizeWindowHint turns off the toolkit's default decorations, so only the hints added
    // below from the template's style appear. An owned dialog becomes a toolkit dialog over its
    // owner; one without an owner becomes a top-level window.
    Qt::WindowFlags flags = (ownerWidget == nullptr ? Qt::Window : Qt::Dialog) | Qt::CustomizeWindowHint;
    // WS_CAPTION is two style bits, so both must be set for a title bar.
    if ((dialogTemplate.style & WS_CAPTION) == WS_CAPTION) {
        flags |= Qt::WindowTitleHint;
    }
    if ((dialogTemplate.style & WS_SYSMENU) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    // A minimize button needs a title bar to sit on, hence the caption test as well.
    if ((dialogTemplate.style & WS_MINIMIZEBOX) != 0 && (dialogTemplate.style & WS_CAPTION) == WS_CAPTION) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    m_window = new DialogWidget(*this, ownerWidget, flags);
    SetWidget(m_window);
    // Application-modal: while the dialog is shown, input to the program's other windows is
    // blocked.
    m_window->setWindowModality(Qt::ApplicationModal);
    m_window->setWindowTitle(ToQString(dialogTemplate.caption));
    m_window->setAccessibleName(ToQString(dialogTemplate.caption));
    m_window->setFont(DialogFont(dialogTemplate));
    m_units = MeasureBaseUnits(m_window->font());

    const QRect client = DialogUnitsToPixels(m_units, dialogTemplate.x, dialogTemplate.y, dialogTemplate.cx,
                                             dialogTemplate.cy);
    // The template's position is relative to the owner's client area, or to the screen's work area.
    QPoint origin = ownerWidget != nullptr
                        ? ownerWidget->mapToGlobal(QPoint(0, 0))
                        : (QGuiApplication::primaryScreen() != nullptr
                               ? QGuiApplication::primaryScreen()->availableGeometry().topLeft()
                               : QPoint(0, 0));
    m_window->move(origin + client.topLeft());
    // Only a thick frame lets the user resize; any other dialog is fixed at the template's size.
    if ((dialogTemplate.style & WS_THICKFRAME) != 0) {
        m_window->resize(client.size());
    } else {
        m_window->setFixedSize(client.size());
    }
    CreateControls();

    m_postTarget = m_window;
    SetHwnd(pondwick::ui::RegisterMessageTarget(this));
}

DialogPeer::~DialogPeer() {
    // No post may reach the window once it starts to go.
    pondwick::ui::UnregisterMessageTarget(Hwnd());
    // Set before the timers and controls go, so anything they fire while being destroyed is
    // dropped by Notify and by the context-menu callback instead of reaching wrappers. The window
    // goes last, and its child widgets go with it.
    m_tearingDown = true;
    m_timers.clear();
    m_controls.clear();
    delete m_window;
}

// Template order gives the meaning of previous: each control is handed the one created just before
// it, so an auto-buddy up-down binds to the control above it in the template. lastLabel carries
// the latest unnamed label's text forward, to name the controls that follow.
void DialogPeer::CreateControls() {
    QString lastLabel;
    WidgetPeer* previous = nullptr;
    for (const ControlTemplate& control : m_template.controls) {
        previous = &CreateControl(control, previous, lastLabel);
    }
}

// Refuses when afterId names no control, when the new id is IDC_STATIC, or when the id is already
// taken. The control is built with no previous control and no label, so it gets no auto-buddy and
// no label-derived name. It joins the tab order just after afterId's control.
WidgetPeer* DialogPeer::AddControl(const ControlTemplate& control, int afterId) {
    WidgetPeer* after = Control(afterId);
    if (after == nullptr || control.id == IDC_STATIC || Control(control.id) != nullptr) {
        return nullptr;
    }
    QString lastLabel;
    WidgetPeer& created = CreateControl(control, nullptr, lastLabel);
    QWidget::setTabOrder(after->Widget(), created.Widget());
    return &created;
}

WidgetPeer& DialogPeer::CreateControl(const ControlTemplate& control, WidgetPeer* previous,
                                      QString& lastLabel) {
    {
        QWidget* widget = nullptr;
        const int id = control.id;
        std::unique_ptr<WidgetPeer> peer;
        // Every signal handler captures the id, not the peer, and looks the control up again when
        // it fires. The handlers use m_window as their context object, so they are disconnected
        // when the window goes.
        switch (control.kind) {
        case ControlKind::Static: {
            auto* label = new QLabel(m_window);
            label->setAlignment(StaticAlignment(control.style));
            label->setTextFormat(Qt::PlainText);
            widget = label;
            break;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(m_window);
            edit->setFrame((control.style & WS_BORDER) != 0);
            QObject::connect(edit, &QLineEdit::textChanged, m_window, [this, id] { Notify(id, EN_CHANGE); });
            widget = edit;
            break;
        }
        case ControlKind::Button: {
            auto* button = new QPushButton(m_window);
            // autoDefault is off, so Enter does not pick whichever button has the focus. Only a
            // button whose low four style bits equal BS_DEFPUSHBUTTON becomes the default.
            button->setAutoDefault(false);
            button->setDefault((control.style & 0x0F) == BS_DEFPUSHBUTTON);
            QObject::connect(button, &QPushButton::clicked, m_window, [this, id] { Notify(id, BN_CLICKED); });
            widget = button;
            break;
        }
        case ControlKind::ComboBox: {
            auto* combo = new QComboBox(m_window);
            combo->setEditable(false);
            // activated fires only for the user's choice, so a selection made from code, such as
            // SetCurSel, sends no CBN_SELCHANGE.
            QObject::connect(combo, &QComboBox::activated, m_window,
                             [this, id](int) { Notify(id, CBN_SELCHANGE); });
            widget = combo;
            break;
        }
        case ControlKind::UpDown:
            widget = new UpDownWidget(m_window, [this, id](int delta) {
                if (WidgetPeer* upDown = Control(id); upDown != nullptr) {
                    StepUpDown(*upDown, delta);
                }
            });
            break;
        case ControlKind::Link:
            widget = new LinkLabel(m_window, [this, id] {
                if (WidgetPeer* link = Control(id); link != nullptr) {
                    // The header lives on this stack frame. Delivery is synchronous, so the header
                    // stays valid for as long as the handler runs.
                    NMHDR header{link->Hwnd(), static_cast<UINT_PTR>(id), NM_CLICK};
                    Deliver(WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&header));
                }
            });
            break;
        case ControlKind::ListView: {
            auto* table = new QTableWidget(m_window);
            table->setColumnCount(0);
            table->verticalHeader()->hide();
            table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            table->horizontalHeader()->setHighlightSections(false);
            table->setShowGrid(false);
            table->setEditTriggers(QAbstractItemView::NoEditTriggers);
            // Tab and Shift+Tab leave a list view for the next control; the arrow keys move between rows.
            table->setTabKeyNavigation(false);
            table->setSelectionBehavior(QAbstractItemView::SelectRows);
            table->setWordWrap(false);
            table->setFrameShape((control.style & WS_BORDER) != 0 ? QFrame::StyledPanel : QFrame::NoFrame);
            table->verticalHeader()->setDefaultSectionSize(QFontMetrics(m_window->font()).height() + 4);
            // A position is packed as two 16-bit words; no position travels as -1. The callback
            // does nothing once tear-down has begun.
            auto* menuFilter = new ContextMenuFilter(table, [this, id](std::optional<QPoint> at) {
                if (WidgetPeer* list = Control(id); list != nullptr && !m_tearingDown) {
                    const LPARAM point =
                        at.has_value() ? MAKELPARAM(static_cast<WORD>(at->x()), static_cast<WORD>(at->y()))
                                       : -1;
                    Deliver(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list->Hwnd()), point);
                }
            });
            // The mouse's request reaches the rows' area, the keyboard's the view that has the focus.
            table->installEventFilter(menuFilter);
            table->viewport()->installEventFilter(menuFilter);
            widget = table;
            break;
        }
        }
        peer = std::make_unique<WidgetPeer>(this, widget, id, control.kind, control.style);
        WidgetPeer& created = *peer;
        m_controls.push_back(std::move(peer));

        QRect bounds = DialogUnitsToPixels(m_units, control.x, control.y, control.cx, control.cy);
        // 14 vertical dialog units: with a base height of 13 that is (182 + 4) / 8 = 23 pixels.
        if (control.kind == ControlKind::ComboBox) {
            // The template's height includes the dropped-down list; the closed box is as tall as an edit.
            bounds.setHeight(DialogUnitsToPixels(m_units, 0, 0, 0, 14).height());
        }
        // Only CreateControls supplies a previous control, so only template controls get an
        // auto-buddy. With UDS_ARROWKEYS the buddy also takes an arrow-key filter, which steps the
        // value only while the up-down is enabled.
        if (control.kind == ControlKind::UpDown && (control.style & UDS_AUTOBUDDY) != 0 &&
            previous != nullptr) {
            created.buddy = previous;
            if ((control.style & UDS_ARROWKEYS) != 0 && previous->Widget() != nullptr) {
                previous->Widget()->installEventFilter(
                    new ArrowKeyFilter(previous->Widget(), [this, id](int delta) {
                        if (WidgetPeer* upDown = Control(id);
                            upDown != nullptr && upDown->Widget()->isEnabled()) {
                            StepUpDown(*upDown, delta);
                        }
                    }));
            }
            if ((control.style & UDS_ALIGNRIGHT) != 0 && previous->Widget() != nullptr) {
                // Sits on the buddy's right edge; the buddy gives up the room.
                QRect buddyBounds = previous->Widget()->geometry();
                // The buddy narrows by the up-down's width less 2, and the up-down starts 1 pixel
                // left of the buddy's new inclusive right edge. The two overlap by 2 pixels and
                // the pair's outer edge stays where the buddy's was: a buddy 60 wide at x 10
                // beside a 12-wide up-down becomes 50 wide, and the up-down spans 58 to 69.
                buddyBounds.setWidth(std::max(0, buddyBounds.width() - bounds.width() + 2));
                previous->Widget()->setGeometry(buddyBounds);
                bounds.moveTopLeft(QPoint(buddyBounds.right() - 1, buddyBounds.top()));
                bounds.setHeight(buddyBounds.height());
            }
        }
        widget->setGeometry(bounds);

        // Icon statics show the template's icon at the system icon size instead of text. For the
        // other controls, one without template text gets none set.
        if (control.kind == ControlKind::Static && (control.style & SS_TYPEMASK) == SS_ICON) {
            created.icon = LoadIconW(nullptr, control.iconId);
            if (created.icon != nullptr) {
                const int size = GetSystemMetrics(SM_CXICON);
                static_cast<QLabel*>(widget)->setPixmap(created.icon->icon.pixmap(size, size));
            }
        } else if (control.text != nullptr) {
            created.SetText(control.text);
        }
        if (control.kind == ControlKind::Edit && (control.style & ES_PASSWORD) != 0) {
            // Sent as a message, the same path CEdit::SetPasswordChar takes.
            created.Send(EM_SETPASSWORDCHAR, 0x25CF, 0);
        }

        // Tab stops take the focus from Tab and clicks; other input controls from clicks only.
        if ((control.style & WS_TABSTOP) != 0) {
            widget->setFocusPolicy(Qt::StrongFocus);
        } else if (control.kind == ControlKind::Static || control.kind == ControlKind::UpDown) {
            widget->setFocusPolicy(Qt::NoFocus);
        } else {
            widget->setFocusPolicy(Qt::ClickFocus);
        }
        widget->setEnabled((control.style & WS_DISABLED) == 0);

        // Assistive tools read a control by its label: the name the template gives, or the text of the label
        // before it. Texts and links are read by what they show, which SetText keeps up to date; a text that
        // changes (an indicator) carries the template's name as its description instead, so that it is read
        // as "ON", not as its label again.
        if (control.kind == ControlKind::Static || control.kind == ControlKind::Link) {
            if (control.accessibleName != nullptr) {
                widget->setAccessibleDescription(ToQString(control.accessibleName));
            }
        } else if (control.accessibleName != nullptr) {
            widget->setAccessibleName(ToQString(control.accessibleName));
        } else if (control.kind == ControlKind::Button) {
            widget->setAccessibleName(StripMnemonics(created.Text()));
        } else {
            widget->setAccessibleName(lastLabel);
        }
        // Only labels whose id is IDC_STATIC count; a static with its own id, such as an
        // indicator, leaves lastLabel alone. The label carries on past the next control, so two
        // edits after one label both take its name.
        if (control.kind == ControlKind::Static && id == IDC_STATIC) {
            lastLabel = StripMnemonics(created.Text());
        }
        // Shown explicitly, because a control added by AddControl to a dialog already on screen
        // would otherwise stay hidden.
        widget->show();
        return created;
    }
}

void DialogPeer::Notify(int id, UINT code) {
    // Notifications from a dialog being taken down would reach wrappers already gone.
    if (m_tearingDown) {
        return;
    }
    // WM_COMMAND packs the id in the low word and the code in the high word, which is how
    // DispatchMessageMap unpacks them. The control's handle goes in lParam, or null if the id is
    // unknown.
    WidgetPeer* control = Control(id);
    Deliver(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)),
            reinterpret_cast<LPARAM>(control != nullptr ? control->Hwnd() : nullptr));
}

// The first match wins. IDC_STATIC never matches, so unnamed labels cannot be looked up, and
// asking for IDC_STATIC always gives nullptr.
WidgetPeer* DialogPeer::Control(int id) const {
    for (const auto& control : m_controls) {
        if (control->Id() == id && id != IDC_STATIC) {
            return control.get();
        }
    }
    return nullptr;
}

// Messages sent to the dialog's own handle go straight to the wrapper's dispatch, the same route
// its controls' notifications take.
LRESULT DialogPeer::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    return Deliver(message, wParam, lParam);
}

LRESULT DialogPeer::Deliver(UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchToWindow(m_owner, message, wParam, lParam);
}

LRESULT DialogPeer::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETICON: {
        // The previous icon is returned. A null icon is stored, but it leaves the window's icon as
        // it was.
        HICON previous = icon;
        icon = reinterpret_cast<HICON>(lParam);
        if (icon != nullptr) {
            m_window->setWindowIcon(icon->icon);
        }
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_CLOSE:
        // A screenshot waiting for the close is taken first, before Cancel starts ending the
        // dialog.
        NotifyDialogClosing(*this);
        // A dialog closes as if Cancel had been chosen.
        Deliver(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are masked off before the comparison. SC_CLOSE
        // goes round through WM_CLOSE, so a close handler on the wrapper sees it.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            Deliver(WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            m_window->showMinimized();
            break;
        case SC_RESTORE:
            m_window->showNormal();
            break;
        default:
            break;
        }
        return 0;
    case WM_ICONERASEBKGND:
        // Fills only while a paint is in progress, when painter is set; the result is 1 either
        // way.
        if (painter != nullptr) {
            painter->fillRect(m_window->rect(), m_window->palette().window());
        }
        return 1;
    default:
        return 0;
    }
}

INT_PTR DialogPeer::Run() {
    // A dialog ended during WM_INITDIALOG is never shown: m_ended is already set, and the stored
    // result is returned at once.
    if (!m_ended) {
        m_window->show();
        NotifyDialogShown(*this);
        QEventLoop loop;
        m_loop = &loop;
        // The hook is asked from a zero-delay timer, so it runs inside the loop once the window is
        // up. Its answer is dropped if the dialog has already ended by then.
        QTimer::singleShot(0, m_window, [this] {
            ModalRequest request{
                ModalRequest::Kind::Dialog, Hwnd(), {}, {}, false, 0, m_template.id, &m_owner};
            if (auto answer = detail::AskModalHook(request); answer.has_value() && !m_ended) {
                End(static_cast<int>(*answer));
            }
        });
        // Checked again because showing the window and the shown notification run other code
        // before the loop starts. exec returns when End quits the loop.
        if (!m_ended) {
            loop.exec(QEventLoop::DialogExec);
        }
        m_loop = nullptr;
        m_window->hide();
    }
    return m_result;
}

// May be called before Run's loop exists; then the flag alone keeps the loop from starting. A
// later call overwrites m_result.
void DialogPeer::End(int result) {
    m_result = result;
    m_ended = true;
    if (m_loop != nullptr) {
        m_loop->quit();
    }
}

// Keeps one timer per id: starting an id that already has a timer restarts it with the new
// interval instead of adding a second connection. The interval is capped at the largest int the
// toolkit accepts, and the id given is returned.
UINT_PTR DialogPeer::StartTimer(UINT_PTR id, UINT elapseMs) {
    auto& timer = m_timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, m_window, [this, id] { Deliver(WM_TIMER, id, 0); });
    }
    timer->start(static_cast<int>(std::min<UINT>(elapseMs, 0x7FFFFFFF)));
    return id;
}

// Destroying the timer stops it. The result is true only when a timer with that id existed.
bool DialogPeer::StopTimer(UINT_PTR id) {
    return m_timers.erase(id) != 0;
}

// Gives nullptr for a dialog without a window menu. The menu returned holds only the program's own
// items, which WindowMenu places after the standard ones.
CMenu* DialogPeer::SystemMenu() {
    return (m_template.style & WS_SYSMENU) != 0 ? &m_systemMenu : nullptr;
}

// Empty without WS_SYSMENU. Otherwise it lists Minimize when the template has a minimize box, then
// Close, then the program's items.
std::vector<CMenu::Item> DialogPeer::WindowMenu() const {
    std::vector<CMenu::Item> items;
    if ((m_template.style & WS_SYSMENU) == 0) {
        return items;
    }
    if ((m_template.style & WS_MINIMIZEBOX) != 0) {
        items.push_back({MF_STRING, SC_MINIMIZE, TEXT("Mi&nimize")});
    }
    items.push_back({MF_STRING, SC_CLOSE, TEXT("&Close\tAlt+F4")});
    for (const CMenu::Item& item : m_systemMenu.Items()) {
        items.push_back(item);
    }
    return items;
}

void DialogPeer::ShowWindowMenu(const QPoint& globalPos) {
    const std::vector<CMenu::Item> items = WindowMenu();
    if (items.empty()) {
        return;
    }
    QMenu menu(m_window);
    // A choice is delivered as WM_SYSCOMMAND carrying the item's id, so the standard items and the
    // program's own reach the wrapper the same way.
    FillMenu(menu, items, [this](UINT_PTR id) { Deliver(WM_SYSCOMMAND, id, 0); });
    menu.exec(globalPos); // blocking: the menu's own loop
}

} // namespace pondwick::ui::detail
