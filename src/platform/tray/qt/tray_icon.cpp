// The tray icon on the toolkit's notification-area icon. Qt code lives here.
#include "platform/tray/program.h"
#include "platform/tray/qt/impl.h"
#include "platform/tray/shown_icon.h"
#include "platform/tray/tray_text.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPixmap>

namespace pondwick::tray {

namespace {

// The icon that Show made last, read by AnyIconShown and ShowBalloonFromShownIcon. Hide and the
// destructor clear it only when it is theirs, so hiding another icon leaves it in place.
TrayIcon::Impl* g_lastShown = nullptr; // window thread only

// Drawn once this large; the desktop scales it to the size of its panel.
constexpr int kIconSize = 64;

// Falls back to the toolkit's application name when the version resource has no product name.
QString ProgramName() {
    if (const WCHAR* name = ProgramDisplayName(); name != nullptr) {
        return QString::fromUtf16(name);
    }
    return QCoreApplication::applicationName();
}

// The program's icon; grey while the hotspot is off, so that the state shows even where the badge is too
// small to read.
QImage ProgramImage(bool on) {
    QImage image(kIconSize, kIconSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const ui::IconResource* icon = ProgramIcon();
    if (icon == nullptr) {
        return image;
    }
    // Picks the shipped size nearest 64 pixels on either side: with 48 and 256, 48 wins (16
    // against 192). On a tie the first listed wins. ProgramIcon returns only icons with sizes, so
    // the range is never empty.
    const int size = *std::min_element(icon->sizes.begin(), icon->sizes.end(), [](int a, int b) {
        return std::abs(a - kIconSize) < std::abs(b - kIconSize);
    });
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    icon->draw(size, pixels.data());
    QImage drawn(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<QRgb*>(drawn.scanLine(y));
        for (int x = 0; x < size; ++x) {
            const QRgb pixel = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                                      static_cast<std::size_t>(x)];
            // The alpha is kept, so transparent parts stay transparent in the grey picture.
            const int grey = qGray(pixel);
            row[x] = on ? pixel : qRgba(grey, grey, grey, qAlpha(pixel));
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Smoothing scales the chosen size to the full 64 pixels, whether it was larger or smaller.
    painter.drawImage(QRect(0, 0, kIconSize, kIconSize), drawn);
    return image;
}

// The badge in the lower right corner: white text on green while on, on dark grey while off.
void PaintBadge(QImage& image, const QString& text, bool on) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(kIconSize * 2 / 5);
    const int height = kIconSize / 2;
    // The badge is half the icon high (32 pixels) and as wide as the text plus 8 pixels. It is
    // never narrower than it is high, so a single digit gets a circle, and never wider than the
    // icon, so a wide "99+" fills at most all 64.
    const int width = std::min(kIconSize, std::max(height, QFontMetrics(font).horizontalAdvance(text) + 8));
    const QRect badge(kIconSize - width, kIconSize - height, width, height);
    // A light rim keeps the badge apart from the picture under it.
    painter.setPen(QPen(QColor(255, 255, 255, 220), 2));
    painter.setBrush(on ? QColor(0x1B, 0x7F, 0x2A) : QColor(0x44, 0x44, 0x44));
    // Inset by one pixel each side so the 2-pixel rim stays inside the image. A radius of half the
    // inner height rounds the ends fully.
    painter.drawRoundedRect(QRectF(badge).adjusted(1, 1, -1, -1), (height - 2) / 2.0, (height - 2) / 2.0);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, text);
}

bool Balloon(TrayIcon::Impl& impl, const std::wstring& title, const std::wstring& body) {
    // Returns false, and shows nothing, while the icon is hidden or the desktop cannot show
    // messages.
    if (!impl.icon.isVisible() || !QSystemTrayIcon::supportsMessages()) {
        return false;
    }
    impl.icon.showMessage(QString::fromStdWString(title), QString::fromStdWString(body), impl.icon.icon());
    return true;
}

} // namespace

bool TrayIcon::Available() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

TrayIcon::TrayIcon(Actions actions) : m_impl(std::make_unique<Impl>(std::move(actions))) {
    Impl& impl = *m_impl;
    // The callback is copied before it runs: it may end this icon.
    const auto call = [&impl](std::function<void()> Actions::*which) {
        return [&impl, which] {
            if (const std::function<void()> action = impl.actions.*which; action) {
                action();
            }
        };
    };
    impl.start = impl.menu.addAction(QStringLiteral("&Start"));
    impl.stop = impl.menu.addAction(QStringLiteral("S&top"));
    impl.menu.addSeparator();
    impl.show = impl.menu.addAction(QStringLiteral("S&how"));
    QObject::connect(impl.start, &QAction::triggered, &impl.menu, call(&Actions::start));
    QObject::connect(impl.stop, &QAction::triggered, &impl.menu, call(&Actions::stop));
    QObject::connect(impl.show, &QAction::triggered, &impl.menu, call(&Actions::show));
    // Every connection uses the menu as its context object, so it is dropped once the menu goes
    // with impl.
    QObject::connect(&impl.icon, &QSystemTrayIcon::activated, &impl.menu,
                     [show = call(&Actions::show)](QSystemTrayIcon::ActivationReason reason) {
                         // Only a single or double click shows the window. The context-menu click
                         // is left to the menu attached below.
                         if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                             show();
                         }
                     });
    impl.icon.setContextMenu(&impl.menu);
    // Paints the off state with no devices, so the icon has a picture and a tooltip before its
    // first Show.
    SetState(false, 0);
}

TrayIcon::~TrayIcon() {
    if (g_lastShown == m_impl.get()) {
        g_lastShown = nullptr;
    }
}

void TrayIcon::SetState(bool on, int devices) {
    Impl& impl = *m_impl;
    QImage image = ProgramImage(on);
    impl.painted = QString::fromStdWString(BadgeText(on, devices));
    PaintBadge(image, impl.painted, on);
    impl.icon.setIcon(QIcon(QPixmap::fromImage(image)));
    // TooltipText cuts the program name so the whole tooltip stays within its limit.
    impl.icon.setToolTip(QString::fromStdWString(TooltipText(ProgramName().toStdWString(), on, devices)));
}

void TrayIcon::SetActionsEnabled(bool canStart, bool canStop) {
    m_impl->start->setEnabled(canStart);
    m_impl->stop->setEnabled(canStop);
}

void TrayIcon::Show() {
    m_impl->icon.show();
    // Records this icon as the one that balloons go through, replacing any icon shown before.
    g_lastShown = m_impl.get();
}

void TrayIcon::Hide() {
    m_impl->icon.hide();
    if (g_lastShown == m_impl.get()) {
        g_lastShown = nullptr;
    }
}

bool TrayIcon::ShowBalloon(const std::wstring& title, const std::wstring& body) {
    return Balloon(*m_impl, title, body);
}

bool AnyIconShown() {
    // True only while the icon recorded by Show is still visible to the toolkit.
    return g_lastShown != nullptr && g_lastShown->icon.isVisible();
}

bool ShowBalloonFromShownIcon(const std::wstring& title, const std::wstring& body) {
    return g_lastShown != nullptr && Balloon(*g_lastShown, title, body);
}

} // namespace pondwick::tray
