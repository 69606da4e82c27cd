// Control peers: bookkeeping between wrappers and widgets, and the control messages. Qt code lives here.
#include "platform/ui/qt/peer.h"

#include "platform/ui/qt/dialog_peer.h"
#include "platform/ui/qt/icon.h"

#include <algorithm>
#include <unordered_map>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocumentFragment>

namespace pondwick::ui::detail {

namespace {

// Maps each handle to its peer. A peer's handle starts out as the peer's own address, set in the
// constructor.
std::unordered_map<HWND, WidgetPeer*>& PeersByHandle() {
    static std::unordered_map<HWND, WidgetPeer*> peers; // window thread only
    return peers;
}

// The masking character of a new password field, as the desktop's edit control shows it.
constexpr WCHAR kDefaultPasswordChar = 0x25CF;
// The edit control's own limit when none is set.
constexpr int kDefaultTextLimit = 32767;

// A character of 0 brings back normal echo and clears the style sheet. Any other character is
// passed to the style sheet as its decimal code: the default 0x25CF becomes 9679.
void ApplyPasswordChar(QLineEdit& edit, WCHAR ch) {
    if (ch == 0) {
        edit.setEchoMode(QLineEdit::Normal);
        edit.setStyleSheet(QString());
    } else {
        edit.setEchoMode(QLineEdit::Password);
        edit.setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(int{ch}));
    }
}

// The toolkit tells assistive tools of every name it is given, so that a status they watch is read out; a
// name that stays the same is not news.
void SetAccessibleName(QWidget& widget, const QString& name) {
    // Comparing first means a repeated status is not announced again.
    if (widget.accessibleName() != name) {
        widget.setAccessibleName(name);
    }
}

} // namespace

QString ToQString(const CString& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

CString FromQString(const QString& text) {
    return CString(reinterpret_cast<const WCHAR*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

// Only "<a>" and "<a " followed by text count as links, so "<abbr" is plain text. Each link
// becomes an anchor to "link" with its attributes dropped, and the rest is escaped. For example,
// "See <a id=x>help</a>" becomes "See <a href="link">help</a>". When the closing '>' or "</a>" is
// missing, the "<" is escaped like any other character.
QString LinkMarkupToRichText(const CString& markup) {
    const QString source = ToQString(markup);
    QString html;
    qsizetype i = 0;
    while (i < source.size()) {
        if (source.mid(i, 2).compare(QLatin1String("<a"), Qt::CaseInsensitive) == 0 &&
            (i + 2 < source.size()) && (source[i + 2] == TEXT('>') || source[i + 2] == TEXT(' '))) {
            const qsizetype close = source.indexOf(TEXT('>'), i);
            const qsizetype end = source.indexOf(QLatin1String("</a>"), close, Qt::CaseInsensitive);
            if (close >= 0 && end >= 0) {
                html += QStringLiteral("<a href=\"link\">") +
                        source.mid(close + 1, end - close - 1).toHtmlEscaped() + QStringLiteral("</a>");
                // Steps past the four characters of "</a>".
                i = end + 4;
                continue;
            }
        }
        html += QString(source[i]).toHtmlEscaped();
        ++i;
    }
    return html;
}

QString LinkPlainText(const CString& markup) {
    return QTextDocumentFragment::fromHtml(LinkMarkupToRichText(markup)).toPlainText();
}

// "Save &As && Close" shows as "Save As & Close". A lone '&' at the very end is kept.
QString StripMnemonics(const CString& text) {
    QString shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == TEXT('&') && i + 1 < text.size()) {
            ++i; // "&&" shows one ampersand; "&x" shows x
        }
        shown += QChar(text[i]);
    }
    return shown;
}

WidgetPeer::WidgetPeer(DialogPeer* dialog, QWidget* widget, int id, ControlKind kind, DWORD style)
    : m_dialog(dialog), m_widget(widget), m_id(id), m_kind(kind), m_style(style), m_hwnd(nullptr) {
    // Registers the peer under its own address. SetHwnd can later move it to another handle.
    SetHwnd(reinterpret_cast<HWND>(this));
}

// Detaches the wrappers first, so that none of them keeps the handle of a peer that is being
// destroyed.
WidgetPeer::~WidgetPeer() {
    m_wrappers.DetachAll();
    PeersByHandle().erase(m_hwnd);
}

// The old key is erased first, so the peer is listed under only one handle at a time. Any other
// peer already under `window` is replaced in the map.
void WidgetPeer::SetHwnd(HWND window) {
    PeersByHandle().erase(m_hwnd);
    m_wrappers.SetHwnd(window);
    m_hwnd = window;
    PeersByHandle()[window] = this;
}

WidgetPeer* WidgetPeer::FromHwnd(HWND window) {
    const auto it = PeersByHandle().find(window);
    return it == PeersByHandle().end() ? nullptr : it->second;
}

// A linear scan over every registered peer. The first one whose widget matches is returned.
WidgetPeer* WidgetPeer::FromWidget(const QWidget* widget) {
    for (const auto& [hwnd, peer] : PeersByHandle()) {
        if (peer->Widget() == widget) {
            return peer;
        }
    }
    return nullptr;
}

DWORD WidgetPeer::Style() const {
    DWORD style = m_style | WS_CHILD;
    if (m_widget == nullptr) {
        return style;
    }
    // A control counts as visible unless it was explicitly hidden, so it still reports WS_VISIBLE
    // before the dialog itself is shown.
    if (m_widget->isVisible() || !m_widget->isHidden()) {
        style |= WS_VISIBLE;
    }
    if (!m_widget->isEnabled()) {
        style |= WS_DISABLED;
    }
    if (m_kind == ControlKind::Edit) {
        // ES_PASSWORD follows the current password character, not the template, so
        // EM_SETPASSWORDCHAR with 0 clears the bit.
        style = passwordChar != 0 ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD);
    }
    return style;
}

void WidgetPeer::SetText(const CString& text) {
    QWidget* widget = m_widget.data();
    if (widget == nullptr) {
        return;
    }
    switch (m_kind) {
    case ControlKind::Static: {
        // The shown text may have its mnemonics stripped. linkMarkup keeps the text as given, so
        // Text returns exactly what was set.
        const QString shown = (m_style & SS_NOPREFIX) != 0 ? ToQString(text) : StripMnemonics(text);
        static_cast<QLabel*>(widget)->setText(shown);
        linkMarkup = text;
        SetAccessibleName(*widget, shown);
        break;
    }
    case ControlKind::Link:
        linkMarkup = text;
        static_cast<QLabel*>(widget)->setText(LinkMarkupToRichText(text));
        SetAccessibleName(*widget, LinkPlainText(text));
        break;
    case ControlKind::Edit:
        static_cast<QLineEdit*>(widget)->setText(ToQString(text));
        break;
    case ControlKind::Button:
        linkMarkup = text;
        // An icon button keeps its text only in linkMarkup. Its face shows just the icon.
        if ((m_style & BS_ICON) == 0) {
            static_cast<QPushButton*>(widget)->setText(ToQString(text));
        }
        break;
    default:
        // Kinds without their own case keep their text in the window title, and Text reads it back
        // from there.
        widget->setWindowTitle(ToQString(text));
        break;
    }
}

CString WidgetPeer::Text() const {
    const QWidget* widget = m_widget.data();
    if (widget == nullptr) {
        return {};
    }
    switch (m_kind) {
    case ControlKind::Static:
    case ControlKind::Link:
    case ControlKind::Button:
        return linkMarkup;
    case ControlKind::Edit:
        return FromQString(static_cast<const QLineEdit*>(widget)->text());
    case ControlKind::ComboBox:
        return FromQString(static_cast<const QComboBox*>(widget)->currentText());
    default:
        return FromQString(widget->windowTitle());
    }
}

LRESULT WidgetPeer::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    QWidget* widget = m_widget.data();
    if (widget == nullptr) {
        return 0;
    }
    switch (message) {
    case EM_SETPASSWORDCHAR:
        if (m_kind == ControlKind::Edit) {
            passwordChar = static_cast<WCHAR>(wParam);
            ApplyPasswordChar(*static_cast<QLineEdit*>(widget), passwordChar);
        }
        return 0;
    case EM_GETPASSWORDCHAR:
        return m_kind == ControlKind::Edit ? passwordChar : 0;
    case EM_LIMITTEXT:
        if (m_kind == ControlKind::Edit) {
            // The value is clamped to fit an int. Zero means the default limit: a wParam of 0
            // gives 32767.
            const auto limit = static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE));
            static_cast<QLineEdit*>(widget)->setMaxLength(limit == 0 ? kDefaultTextLimit : limit);
        }
        return 0;
    case BM_SETIMAGE: {
        if (m_kind != ControlKind::Button || wParam != IMAGE_ICON) {
            return 0;
        }
        // Returns the previous icon, so the caller can restore it. The handle is only borrowed
        // here.
        HICON previous = icon;
        icon = reinterpret_cast<HICON>(lParam);
        auto* button = static_cast<QPushButton*>(widget);
        button->setIcon(icon != nullptr ? icon->icon : QIcon());
        if (icon != nullptr && !icon->sizes.empty()) {
            // The sizes are held largest first, so back() is the smallest: a handle loaded at
            // every size shows its smallest image.
            button->setIconSize(QSize(icon->sizes.back(), icon->sizes.back()));
        }
        return reinterpret_cast<LRESULT>(previous);
    }
    case UDM_SETRANGE:
        if (m_kind == ControlKind::UpDown) {
            // The low word is the upper bound and the high word the lower bound, each read as a
            // signed short. So an lParam of 0x0000000A gives upper 10 and lower 0.
            upper = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
            lower = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)));
        }
        return 0;
    default:
        return 0;
    }
}

// With UDS_SETBUDDYINT set, the buddy's typed integer is read first, so a value the user edited is
// stepped from. Text that does not parse leaves pos as it was.
void StepUpDown(WidgetPeer& upDown, int delta) {
    const bool setsBuddy = (upDown.Style() & UDS_SETBUDDYINT) != 0;
    if (setsBuddy && upDown.buddy != nullptr) {
        bool ok = false;
        const int typed = ToQString(upDown.buddy->Text()).trimmed().toInt(&ok);
        if (ok) {
            upDown.pos = typed;
        }
    }
    const int low = std::min(upDown.lower, upDown.upper);
    const int high = std::max(upDown.lower, upDown.upper);
    // A range given upside down steps the other way, as the control does.
    const int direction = upDown.lower <= upDown.upper ? delta : -delta;
    // With lower 10, upper 0 and pos 5, a delta of +1 becomes -1 and gives 4, which stays inside 0
    // to 10.
    upDown.pos = std::clamp(upDown.pos + direction, low, high);
    if (setsBuddy && upDown.buddy != nullptr) {
        upDown.buddy->SetText(FromQString(QString::number(upDown.pos)));
    }
}

} // namespace pondwick::ui::detail
