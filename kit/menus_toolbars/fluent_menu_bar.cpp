/*
 * Replaces QMenuBar's drawing, hit testing and keyboard model with its own. Items are laid out
 * left to right from their label widths into a cached rect map, which is rebuilt lazily whenever
 * m_layoutDirty is set. Four action pointers (current, hovered, pressed, open) carry the
 * interaction state, and painting picks plate colors from them. An application-wide event filter
 * covers three things: F10 and a lone Alt in the bar's window, Escape and Left/Right in the open
 * menu, and each item menu's show and hide, which keep m_openAction in sync. Item menus are placed
 * under their item through presentMenu.
 */
#include "kit/menus_toolbars/fluent_menu_bar.h"

#include <QActionEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

#include "kit/core/keyboard_focus.h"
#include "kit/core/painting.h"
#include "kit/menus_toolbars/menu_presentation.h"

namespace fluent::menus_toolbars {

namespace {

// An item can be focused, opened or triggered only when it is visible and enabled; null counts as
// unavailable.
bool available(const QAction* a) {
    return a && a->isVisible() && a->isEnabled();
}

}  // namespace

FluentMenuBar::FluentMenuBar(QWidget* parent) : QMenuBar(parent) {
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
    applyFont();
    markDirty();
    // F10, a lone Alt and the arrows inside an open menu reach the bar from anywhere in its window.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

FluentMenuBar::~FluentMenuBar() {
    m_itemRects.clear();
}

void FluentMenuBar::applyFont() {
    QFont font = typographyFont(typography(m_fontStyle));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(
        QFont::StyleStrategy(QFont::PreferQuality | QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    setFont(font);
}

// Every change that can move item widths comes here. ensureItemLayout rebuilds the rects on next
// use.
void FluentMenuBar::markDirty() {
    m_layoutDirty = true;
    updateGeometry();
    update();
}

void FluentMenuBar::setFontStyle(Typography::FontRole role) {
    if (m_fontStyle == role) return;
    m_fontStyle = role;
    onThemeChanged();
    emit fontStyleChanged();
}

void FluentMenuBar::setBackgroundVisible(bool visible) {
    if (m_backgroundVisible == visible) return;
    m_backgroundVisible = visible;
    update();
    emit backgroundVisibleChanged(visible);
}

void FluentMenuBar::onThemeChanged() {
    applyFont();
    markDirty();
}

// Example: "Save &&As&\tCtrl+S" becomes "Save &As". The tab part is cut, "&&" becomes "&", and a
// lone "&" is dropped.
QString FluentMenuBar::menuBarLabel(const QString& text) {
    const int tab = text.indexOf(u'\t');
    const QString head = tab < 0 ? text : text.left(tab);
    QString out;
    for (int i = 0; i < head.size(); ++i) {
        if (head.at(i) != u'&') {
            out += head.at(i);
        } else if (i + 1 < head.size() && head.at(i + 1) == u'&') {
            out += u'&';
            ++i;
        }
    }
    return out;
}

// An explicit accessKey property wins, as its first character in upper case. Otherwise the key is
// the character after the first lone "&". Example: "Save &&&As" skips the "&&" pair and returns
// "A"; a trailing "&" yields nothing.
QString FluentMenuBar::accessKeyFor(const QAction* action) {
    if (!action) return {};
    const QVariant key = action->property("accessKey");
    if (key.isValid()) {
        const QString trimmed = key.toString().trimmed();
        if (!trimmed.isEmpty()) return trimmed.left(1).toUpper();
    }
    const QString text = action->text();
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != u'&') continue;
        if (text.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        return QString(text.at(i + 1)).toUpper();
    }
    return {};
}

void FluentMenuBar::ensureItemLayout() const {
    // Being const, this can only rebuild the cache if the map and dirty flag are mutable.
    if (!m_layoutDirty) return;
    m_itemRects.clear();
    const QRect area = contentsRect();
    int x = area.left();
    // All items share kItemHeight and are centred vertically when the bar is taller. Each is at
    // least kMinItemWidth wide, or its label plus kTextPadding on each side, and items are
    // kItemGap apart. Hidden actions get no rect, so lookups for them return an empty QRect.
    const int y = area.top() + (std::max(height(), kItemHeight) - kItemHeight) / 2;
    const QFontMetrics fm(font());
    for (QAction* a : actions()) {
        if (!a || !a->isVisible()) continue;
        const int w = std::max(kMinItemWidth, fm.horizontalAdvance(menuBarLabel(a->text())) + 2 * kTextPadding);
        m_itemRects.insert(a, QRect(x, y, w, kItemHeight));
        x += w + kItemGap;
    }
    m_layoutDirty = false;
}

QRect FluentMenuBar::itemRect(QAction* action) const {
    ensureItemLayout();
    return m_itemRects.value(action);
}

QSize FluentMenuBar::sizeHint() const {
    ensureItemLayout();
    int width = 0;
    for (QAction* a : actions())
        if (a && a->isVisible() && m_itemRects.contains(a)) width = std::max(width, m_itemRects.value(a).right() + 1);
    // Width reaches the right edge of the last laid-out item. Height is always kItemHeight,
    // whatever the bar's current height.
    return {width, kItemHeight};
}

// Returns the first visible item whose plate contains the point. With enabledOnly, disabled items
// do not take presses, while hover still finds them.
QAction* FluentMenuBar::itemAt(const QPoint& point, bool enabledOnly) const {
    ensureItemLayout();
    for (QAction* a : actions()) {
        if (!a || !a->isVisible() || (enabledOnly && !a->isEnabled())) continue;
        if (m_itemRects.value(a).contains(point)) return a;
    }
    return nullptr;
}

QAction* FluentMenuBar::firstAvailableAction() const {
    for (QAction* a : actions())
        if (available(a)) return a;
    return nullptr;
}

// Steps cyclically through the available items. When `from` is not among them, +1 lands on the
// first and -1 on the last. Example with 4 items: from index 3 with +1 gives raw 4 and index 0;
// from missing with -1 gives raw -1 and index 3.
QAction* FluentMenuBar::stepAction(QAction* from, int delta) const {
    QList<QAction*> list;
    for (QAction* a : actions())
        if (available(a)) list << a;
    if (list.isEmpty()) return nullptr;
    const int count = int(list.size());
    const int n = int(list.indexOf(from));
    const int raw = n >= 0 ? n + delta : (delta >= 0 ? delta - 1 : delta);
    return list.at(((count + raw) % count + count) % count);
}

void FluentMenuBar::setCurrentAction(QAction* action) {
    // A null or unavailable choice falls back to the first available item, so current is null only
    // when no item is available.
    QAction* next = available(action) ? action : firstAvailableAction();
    if (next == m_currentAction) return;
    m_currentAction = next;
    update();
}

void FluentMenuBar::activateItem(QAction* action) {
    if (!available(action)) return;
    setCurrentAction(action);
    // Items with a menu open it. Plain items close any open menu and are triggered.
    if (action->menu()) {
        openItemMenu(action);
        return;
    }
    closeOpenMenu();
    action->activate(QAction::Trigger);
}

void FluentMenuBar::openItemMenu(QAction* action) {
    if (!available(action) || !action->menu()) return;
    // Hides another item's open menu first, so switching items does not leave two menus up.
    if (m_openAction && m_openAction != action && m_openAction->menu()) m_openAction->menu()->hide();
    const QRect plate = itemRect(action);
    // Nothing opens for an item that has no rect in the current layout.
    if (plate.isEmpty()) return;
    QMenu* menu = action->menu();
    // Filtering the menu routes its keys, shows and hides to this bar. It is then placed at the
    // item's bottom-left corner.
    menu->installEventFilter(this);
    m_openAction = action;
    m_hoveredAction = action;
    update();
    detail::presentMenu(menu, this, QPoint(plate.left(), plate.bottom() + 1), QPoint());
}

void FluentMenuBar::closeOpenMenu() {
    if (m_openAction && m_openAction->menu()) m_openAction->menu()->hide();
    m_openAction = nullptr;
    m_hoveredAction = nullptr;
    m_pressedAction = nullptr;
    update();
}

bool FluentMenuBar::event(QEvent* event) {
    // Shortcut events for the bar are matched by their first key, upper-cased, against each item's
    // access key before QMenuBar sees them. An empty sequence, or a key code outside the 16-bit
    // range, falls through.
    if (event->type() == QEvent::Shortcut && isEnabled()) {
        const QKeySequence sequence = static_cast<QShortcutEvent*>(event)->key();
        const int key = sequence.isEmpty() ? 0 : sequence[0].key();
        const QString text = key > 0 && key < 0x10000 ? QString(QChar(key)).toUpper() : QString();
        for (QAction* a : actions()) {
            if (!text.isEmpty() && available(a) && accessKeyFor(a) == text) {
                setCurrentAction(a);
                activateItem(a);
                event->accept();
                return true;
            }
        }
    }
    return QMenuBar::event(event);
}

bool FluentMenuBar::eventFilter(QObject* watched, QEvent* event) {
    // The open menu's keys go to handleMenuKey, and its result decides whether they are eaten.
    if (event->type() == QEvent::KeyPress && m_openAction && watched == m_openAction->menu())
        return handleMenuKey(m_openAction->menu(), static_cast<QKeyEvent*>(event));
    // For any widget in the bar's window, focus is remembered for leaveBar and its keys and clicks
    // go to handleWindowKey.
    if (watched->isWidgetType() && watched != this && isVisible() && isEnabled()) {
        auto* receiver = static_cast<QWidget*>(watched);
        if (receiver->window() == window()) {
            if (event->type() == QEvent::FocusIn) m_returnFocus = receiver;
            if (handleWindowKey(receiver, event)) return true;
        }
    }
    // Shows and hides of item menus keep the open, current and hovered items in sync, even when a
    // menu opens or closes without the bar's help.
    if (event->type() == QEvent::Show) {
        for (QAction* a : actions()) {
            if (a && a->menu() == watched) {
                m_openAction = a;
                setCurrentAction(a);
                m_hoveredAction = a;
                update();
                break;
            }
        }
    } else if ((event->type() == QEvent::Hide || event->type() == QEvent::Close) && m_openAction &&
               m_openAction->menu() == watched) {
        m_openAction = nullptr;
        m_hoveredAction = nullptr;
        m_pressedAction = nullptr;
        update();
    }
    return false;
}

bool FluentMenuBar::handleWindowKey(QWidget* receiver, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Qt reports the pressed modifier key itself inconsistently across platforms.
            m_altArmed = key->key() == Qt::Key_Alt && (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier &&
                         !key->isAutoRepeat();
            // F10 without modifiers enters the bar from any other widget. Pressed in the bar
            // itself, it is left to normal handling.
            if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::NoModifier || receiver == this) return false;
            enterBar();
            return true;
        }
        case QEvent::KeyRelease: {
            // A lone Alt is a press and release of Alt with no other key or click in between. It
            // enters the bar, or leaves it when the bar has focus.
            const bool lone = m_altArmed && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt;
            m_altArmed = false;
            if (!lone) return false;
            if (hasFocus())
                leaveBar();
            else
                enterBar();
            return true;
        }
        case QEvent::MouseButtonPress:
            m_altArmed = false;
            return false;
        default:
            return false;
    }
}

bool FluentMenuBar::handleMenuKey(QMenu* menu, QKeyEvent* event) {
    // Only Escape, Left and Right are taken; every other key stays with the menu.
    switch (event->key()) {
        case Qt::Key_Escape:
            closeOpenMenu();
            setFocus(Qt::MenuBarFocusReason);
            return true;
        case Qt::Key_Right:
            // Right on an entry with its own submenu opens that one.
            if (menu->activeAction() && menu->activeAction()->menu()) return false;
            [[fallthrough]];
        case Qt::Key_Left: {
            // Left and Right move to the neighbouring item, opening its menu or, for a plain item,
            // closing this menu and focusing the bar. With a single available item there is
            // nowhere to move, and the key is just eaten.
            QAction* next = stepAction(m_openAction, event->key() == Qt::Key_Left ? -1 : +1);
            if (!next || next == m_openAction) return true;
            setCurrentAction(next);
            if (next->menu()) {
                openItemMenu(next);
            } else {
                closeOpenMenu();
                setFocus(Qt::MenuBarFocusReason);
            }
            return true;
        }
        default:
            return false;
    }
}

void FluentMenuBar::enterBar() {
    // Focus moves only when some item is available, and the current item is repaired if it went
    // stale.
    if (!firstAvailableAction()) return;
    setFocus(Qt::MenuBarFocusReason);
    if (!available(m_currentAction)) setCurrentAction(firstAvailableAction());
}

void FluentMenuBar::leaveBar() {
    closeOpenMenu();
    // Focus goes back to the last widget of the window that had it, or is dropped when that cannot
    // take focus.
    if (!focusIfAble(m_returnFocus, Qt::MenuBarFocusReason)) clearFocus();
}

void FluentMenuBar::keyPressEvent(QKeyEvent* event) {
    if (!isEnabled()) {
        QMenuBar::keyPressEvent(event);
        return;
    }
    // With Alt held, the key is taken from the event text or, for letters and digits with empty
    // text, from the key code. The event is consumed even when no item matches.
    if (event->modifiers() & Qt::AltModifier) {
        QString key = event->text().left(1).toUpper();
        const int code = event->key();
        if (key.isEmpty() && ((code >= Qt::Key_A && code <= Qt::Key_Z) || (code >= Qt::Key_0 && code <= Qt::Key_9)))
            key = QString(QChar(code));
        if (!key.isEmpty()) {
            for (QAction* a : actions()) {
                if (available(a) && accessKeyFor(a) == key) {
                    setCurrentAction(a);
                    activateItem(a);
                    break;
                }
            }
            event->accept();
            return;
        }
    }
    QAction* next = nullptr;
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down:
            if (!m_currentAction) break;
            activateItem(m_currentAction);
            event->accept();
            return;
        case Qt::Key_Escape:
            // The first Escape closes an open menu, the next one leaves the bar.
            if (m_openAction)
                closeOpenMenu();
            else if (hasFocus())
                leaveBar();
            event->accept();
            return;
        case Qt::Key_Home:
            next = firstAvailableAction();
            break;
        case Qt::Key_End:
            next = stepAction(firstAvailableAction(), -1);
            break;
        case Qt::Key_Left:
            next = stepAction(m_currentAction, -1);
            break;
        case Qt::Key_Right:
            next = stepAction(m_currentAction, +1);
            break;
        default:
            QMenuBar::keyPressEvent(event);
            return;
    }
    // Home, End, Left and Right only move the current item and never open a menu. Space, Return,
    // Enter or Down with no current item reach the final fall-through to QMenuBar.
    if (event->key() == Qt::Key_Home || event->key() == Qt::Key_End || event->key() == Qt::Key_Left ||
        event->key() == Qt::Key_Right) {
        setCurrentAction(next);
        event->accept();
        return;
    }
    QMenuBar::keyPressEvent(event);
}

// A left press on an enabled item only arms it. Activation waits for a release over the same item,
// so dragging off cancels it.
void FluentMenuBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QMenuBar::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    QAction* a = itemAt(event->position().toPoint(), true);
    if (!a) {
        QMenuBar::mousePressEvent(event);
        return;
    }
    m_pressedAction = a;
    m_hoveredAction = a;
    setCurrentAction(a);
    update();
    event->accept();
}

void FluentMenuBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QMenuBar::mouseReleaseEvent(event);
        return;
    }
    QAction* pressed = m_pressedAction;
    m_pressedAction = nullptr;
    update();
    if (pressed && pressed == itemAt(event->position().toPoint(), true)) activateItem(pressed);
    event->accept();
}

void FluentMenuBar::mouseMoveEvent(QMouseEvent* event) {
    if (!isEnabled()) {
        QMenuBar::mouseMoveEvent(event);
        return;
    }
    QAction* hovered = itemAt(event->position().toPoint(), false);
    if (hovered != m_hoveredAction) {
        m_hoveredAction = hovered;
        update();
    }
    // While a menu is open, hovering another enabled item that has a menu switches the open menu
    // to it.
    if (m_openAction && hovered && hovered != m_openAction && hovered->isEnabled() && hovered->menu()) {
        setCurrentAction(hovered);
        openItemMenu(hovered);
    }
    event->accept();
}

void FluentMenuBar::leaveEvent(QEvent* event) {
    QMenuBar::leaveEvent(event);
    // Hover is kept while a menu is open, so its item stays highlighted after the pointer leaves.
    if (!m_openAction && m_hoveredAction) {
        m_hoveredAction = nullptr;
        update();
    }
}

void FluentMenuBar::focusInEvent(QFocusEvent* event) {
    QMenuBar::focusInEvent(event);
    if (!m_currentAction) m_currentAction = firstAvailableAction();
    update();
}

void FluentMenuBar::focusOutEvent(QFocusEvent* event) {
    QMenuBar::focusOutEvent(event);
    m_pressedAction = nullptr;
    update();
}

void FluentMenuBar::paintEvent(QPaintEvent*) {
    ensureItemLayout();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const ThemeColors& c = themeColors();
    if (m_backgroundVisible) painter.fillRect(rect(), c.bgCanvas);
    painter.setFont(font());
    const int radius = radiusTokens().control;
    for (QAction* a : actions()) {
        if (!a || !a->isVisible()) continue;
        const QRect plate = m_itemRects.value(a);
        if (plate.isEmpty() || !plate.intersects(rect())) continue;
        // The pressed item gets the tertiary fill, open or hovered items the secondary fill, and
        // disabled items no plate at all.
        if (a->isEnabled()) {
            QColor fill;
            if (a == m_pressedAction)
                fill = c.subtleTertiary;
            else if (a == m_openAction || a == m_hoveredAction)
                fill = c.subtleSecondary;
            if (fill.isValid()) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(fill);
                painter.drawRoundedRect(QRectF(plate), radius, radius);
            }
        }
        painter.setPen(a->isEnabled() ? c.textPrimary : c.textDisabled);
        painter.drawText(plate.adjusted(kTextPadding, 0, -kTextPadding, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, menuBarLabel(a->text()));
    }
}

void FluentMenuBar::resizeEvent(QResizeEvent* event) {
    QMenuBar::resizeEvent(event);
    // Item rects depend on contentsRect and height, so they are rebuilt on next use.
    m_layoutDirty = true;
}

void FluentMenuBar::actionEvent(QActionEvent* event) {
    QAction* action = event->action();
    // An added item gets its menu filtered, plus a changed handler that filters a menu assigned
    // later and remeasures.
    if (event->type() == QEvent::ActionAdded && action) {
        if (action->menu()) action->menu()->installEventFilter(this);
        connect(action, &QAction::changed, this, [this, action] {
            if (action->menu()) action->menu()->installEventFilter(this);
            markDirty();
        });
    } else if (event->type() == QEvent::ActionRemoved && action) {
        if (action->menu()) action->menu()->removeEventFilter(this);
        m_itemRects.remove(action);
        disconnect(action, &QAction::changed, this, nullptr);
        if (m_hoveredAction == action) m_hoveredAction = nullptr;
        if (m_pressedAction == action) m_pressedAction = nullptr;
        if (m_currentAction == action) m_currentAction = nullptr;
        if (m_openAction == action) m_openAction = nullptr;
    }
    QMenuBar::actionEvent(event);
    markDirty();
}

}  // namespace fluent::menus_toolbars
