/*
 * Gives a Button a linked, not owned menu and a trailing chevron. ButtonMenuLink turns the menu's
 * aboutToShow, aboutToHide and destroyed signals into calls of the button's setOpen and
 * menuChanged callbacks. DropDownButton routes a left press or an opening key to openButtonMenu
 * instead of a click, paints itself Pressed while open, and keeps chevronAreaWidth free at the
 * trailing edge through sizeHint and contentRect. Each left press restarts a 0..1 pressProgress
 * animation whose sine briefly dips and fades the chevron.
 */
#include "kit/basicinput/drop_down_button.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "kit/accessibility/accessible_events.h"
#include "kit/basicinput/menu_button_accessible.h"
#include "kit/core/icon_font.h"
#include "kit/core/motion_policy.h"
#include "kit/menus_toolbars/menu_presentation.h"

namespace fluent::basicinput {

namespace {

constexpr char16_t kChevronDownGlyph = 0xE70D;

}  // namespace

namespace detail {

void openButtonMenu(Button* button) {
    if (!button || !button->isEnabled()) return;
    // Read through the "menu" property, so any Button that exposes one can be opened here.
    auto* menu = button->property("menu").value<QMenu*>();
    if (!menu || menu->isVisible()) return;
    // Focus moves to the button first unless its policy refuses focus.
    if (button->focusPolicy() != Qt::NoFocus) button->setFocus(Qt::PopupFocusReason);
    // The anchor is the bottom pixel row, so the menu starts just below the button.
    QPoint anchor(0, button->height() - 1);
    QPoint offset(0, 0);
    if (button->layoutDirection() == Qt::RightToLeft) {
        // The menu's right edge lines up with the button's.
        anchor.setX(button->width());
        // Example: button width 120 and menu hint width 200 give anchor x 120 and offset -200.
        offset.setX(-menu->sizeHint().width());
    }
    menus_toolbars::detail::presentMenu(menu, button, anchor, offset);
}

ButtonMenuLink::ButtonMenuLink(Button* button, std::function<void(bool)> setOpen, std::function<void()> menuChanged)
    : m_button(button), m_setOpen(std::move(setOpen)), m_menuChanged(std::move(menuChanged)) {}

ButtonMenuLink::~ButtonMenuLink() {
    disconnectMenu();
}

void ButtonMenuLink::disconnectMenu() {
    // Removes every stored connection, so an old menu's signals no longer reach this button.
    for (const QMetaObject::Connection& c : std::as_const(m_connections)) QObject::disconnect(c);
    m_connections.clear();
}

void ButtonMenuLink::setMenu(QMenu* menu) {
    // Relinking the same menu changes nothing and posts no events.
    if (menu == m_menu.data()) return;
    // Captured before the reset so the accessibility call below can tell whether the presence of a
    // menu changed.
    const bool hadMenu = !m_menu.isNull();
    disconnectMenu();
    // Cleared before the switch so a showing old menu cannot leave the button open.
    m_setOpen(false);
    m_menu = menu;
    if (menu) {
        // The QPointer reads null in the deferred check if the menu is destroyed before it runs.
        QPointer<QMenu> guarded(menu);
        // The button is the context object, so these connections also end when the button is
        // destroyed.
        m_connections << QObject::connect(menu, &QMenu::aboutToShow, m_button, [this, guarded] {
            // An empty menu that Qt refuses to show must not leave the button open.
            QTimer::singleShot(0, m_button, [this, guarded] {
                // Runs after the show attempt; it only closes when the menu is still the linked
                // one, empty and not visible.
                if (guarded && guarded == m_menu && guarded->isEmpty() && !guarded->isVisible()) m_setOpen(false);
            });
            m_setOpen(true);
        });
        m_connections << QObject::connect(menu, &QMenu::aboutToHide, m_button, [this] { m_setOpen(false); });
        // Fires after the QPointer has gone null, so the button becomes closed and plain, with a
        // presence change reported as true.
        m_connections << QObject::connect(menu, &QObject::destroyed, m_button, [this] {
            m_setOpen(false);
            notifyMenuButtonActionsChanged(m_button, true);
            m_menuChanged();
        });
    }
    // A menu already visible when linked opens the button at once.
    m_setOpen(menu && menu->isVisible());
    // The state flag is true only when going from no menu to a menu or back; the action change is
    // posted either way.
    notifyMenuButtonActionsChanged(m_button, hadMenu != (menu != nullptr));
    m_menuChanged();
}

}  // namespace detail

DropDownButton::DropDownButton(QWidget* parent) : DropDownButton(QString(), parent) {}

DropDownButton::DropDownButton(const QString& text, QWidget* parent)
    : Button(text, parent),
      m_menuLink(
          this, [this](bool open) { setOpen(open); }, [this] { emit menuChanged(); }),
      m_chevronGlyph(QString(QChar(kChevronDownGlyph))),
      m_iconFontFamily(iconFontFamilyName()) {
    detail::ensureMenuButtonAccessible(this);
    if (!m_pressAnimation) {
        const MotionTokens motion = motionTokens();
        // Parented to the button and driving the pressProgress property declared on this class.
        m_pressAnimation = new QPropertyAnimation(this, "pressProgress", this);
        m_pressAnimation->setDuration(motion.slowDuration);
        m_pressAnimation->setEasingCurve(motion.easeOutCubic);
    }
}

DropDownButton::~DropDownButton() = default;

void DropDownButton::setMenu(QMenu* menu) {
    m_menuLink.setMenu(menu);
}

void DropDownButton::setOpen(bool open) {
    // Avoids repeated repaints, accessibility events and openChanged for an unchanged state.
    if (open == m_isOpen) return;
    m_isOpen = open;
    update();
    accessibility::detail::notifyExpandedStateChanged(this);
    emit openChanged();
}

void DropDownButton::setChevronGlyph(const QString& glyph) {
    if (glyph == m_chevronGlyph) return;
    m_chevronGlyph = glyph;
    update();
    emit chevronChanged();
}

void DropDownButton::setIconFontFamily(const QString& family) {
    if (family == m_iconFontFamily) return;
    m_iconFontFamily = family;
    update();
    emit chevronChanged();
}

void DropDownButton::setChevronSize(int size) {
    if (size == m_chevronSize) return;
    m_chevronSize = size;
    // Size and offset feed chevronAreaWidth, so they change the size hint; glyph and family only
    // repaint.
    updateGeometry();
    update();
    emit chevronChanged();
}

void DropDownButton::setChevronOffset(const QPoint& offset) {
    if (offset == m_chevronOffset) return;
    m_chevronOffset = offset;
    updateGeometry();
    update();
    emit chevronChanged();
}

void DropDownButton::setPressProgress(double progress) {
    // NaN becomes 0; 1.7 becomes 1 and -0.2 becomes 0.
    progress = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    // Both sides are shifted by 1 because qFuzzyCompare fails against exactly zero.
    if (qFuzzyCompare(progress + 1.0, m_pressProgress + 1.0)) return;
    m_pressProgress = progress;
    update();
}

int DropDownButton::chevronAreaWidth() const {
    const SpacingTokens spacing = spacingTokens();
    const int gap = fluentSize() == Small ? spacing.spacing8 : spacing.spacing9;
    // Negative size or offset count as 0, so the area never shrinks below the gap.
    return gap + std::max(m_chevronSize, 0) + std::max(m_chevronOffset.x(), 0);
}

QSize DropDownButton::sizeHint() const {
    return Button::sizeHint() + QSize(chevronAreaWidth(), 0);
}

QRectF DropDownButton::contentRect(const QRectF& inner) const {
    // Capped at the inner width so the content rect never gets a negative width.
    const double cut = std::min(inner.width(), double(chevronAreaWidth()));
    // In right-to-left layouts the chevron sits on the left, so the cut comes off that side.
    if (layoutDirection() == Qt::RightToLeft) return inner.adjusted(cut, 0, 0, 0);
    return inner.adjusted(0, 0, -cut, 0);
}

QRectF DropDownButton::chevronRect() const {
    // dip goes 0, 1, 0 as progress goes 0, 0.5, 1, moving the chevron down by at most 3 px,
    // rounded.
    const double dip = std::sin(m_pressProgress * std::numbers::pi);
    const double x =
        layoutDirection() == Qt::RightToLeft ? m_chevronOffset.x() : width() - m_chevronOffset.x() - m_chevronSize;
    const double y = (height() - m_chevronSize) / 2.0 + m_chevronOffset.y() + std::lround(3 * dip);
    return QRectF(x, y, m_chevronSize, m_chevronSize);
}

void DropDownButton::restartPressAnimation() {
    m_pressAnimation->stop();
    m_pressAnimation->setStartValue(0.0);
    m_pressAnimation->setEndValue(1.0);
    startAnimation(m_pressAnimation, motionTokens().slowDuration, true);
}

void DropDownButton::mousePressEvent(QMouseEvent* event) {
    // Other buttons go straight to Button's handler.
    if (event->button() == Qt::LeftButton) {
        restartPressAnimation();
        if (menu()) {
            // The button never goes down, so no clicked.
            event->accept();
            detail::openButtonMenu(this);
            return;
        }
    }
    Button::mousePressEvent(event);
}

void DropDownButton::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is masked so keypad Enter counts as unmodified.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    // Alt+Down opens whatever other modifiers are held; F4, Space, Return and Enter open only
    // without modifiers.
    const bool opens = (key == Qt::Key_Down && (mods & Qt::AltModifier)) ||
                       (mods == Qt::NoModifier &&
                        (key == Qt::Key_F4 || key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter));
    if (menu() && opens) {
        event->accept();
        detail::openButtonMenu(this);
        return;
    }
    // Goes to QPushButton's handler directly, skipping Button::keyPressEvent.
    QPushButton::keyPressEvent(event);
}

void DropDownButton::paintEvent(QPaintEvent*) {
    // The open state forces the pressed look while the menu shows.
    paintButton(this, m_isOpen ? Pressed : interactionState());
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const ThemeColors& c = themeColors();
    const double dip = std::sin(m_pressProgress * std::numbers::pi);
    QColor color = !isEnabled() ? c.textDisabled : (fluentStyle() == Accent ? c.textOnAccent : c.textPrimary);
    // At progress 0.5 the alpha is halved; at 0 or 1 it is unchanged.
    if (isEnabled() && dip > 0) color.setAlphaF(color.alphaF() * (1.0 - 0.5 * dip));
    p.setPen(color);
    const QRectF square = chevronRect();
    // The default icon family uses drawIconGlyph; any other family draws the glyph as text at the
    // chevron's pixel size, at least 1.
    if (m_iconFontFamily == iconFontFamilyName()) {
        drawIconGlyph(&p, square, m_chevronGlyph, m_chevronSize, Qt::AlignCenter);
        return;
    }
    QFont font(m_iconFontFamily);
    font.setPixelSize(std::max(m_chevronSize, 1));
    p.setFont(font);
    p.drawText(square, Qt::AlignCenter, m_chevronGlyph);
}

}  // namespace fluent::basicinput
