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
    itemRects_.clear();
}

void FluentMenuBar::applyFont() {
    QFont font = typographyFont(typography(fontStyle_));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(
        QFont::StyleStrategy(QFont::PreferQuality | QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    setFont(font);
}

void FluentMenuBar::markDirty() {
    layoutDirty_ = true;
    updateGeometry();
    update();
}

void FluentMenuBar::setFontStyle(Typography::FontRole role) {
    if (fontStyle_ == role) return;
    fontStyle_ = role;
    onThemeChanged();
    emit fontStyleChanged();
}

void FluentMenuBar::setBackgroundVisible(bool visible) {
    if (backgroundVisible_ == visible) return;
    backgroundVisible_ = visible;
    update();
    emit backgroundVisibleChanged(visible);
}

void FluentMenuBar::onThemeChanged() {
    applyFont();
    markDirty();
}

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
    if (!layoutDirty_) return;
    itemRects_.clear();
    const QRect area = contentsRect();
    int x = area.left();
    const int y = area.top() + (std::max(height(), kItemHeight) - kItemHeight) / 2;
    const QFontMetrics fm(font());
    for (QAction* a : actions()) {
        if (!a || !a->isVisible()) continue;
        const int w = std::max(kMinItemWidth, fm.horizontalAdvance(menuBarLabel(a->text())) + 2 * kTextPadding);
        itemRects_.insert(a, QRect(x, y, w, kItemHeight));
        x += w + kItemGap;
    }
    layoutDirty_ = false;
}

QRect FluentMenuBar::itemRect(QAction* action) const {
    ensureItemLayout();
    return itemRects_.value(action);
}

QSize FluentMenuBar::sizeHint() const {
    ensureItemLayout();
    int width = 0;
    for (QAction* a : actions())
        if (a && a->isVisible() && itemRects_.contains(a)) width = std::max(width, itemRects_.value(a).right() + 1);
    return {width, kItemHeight};
}

QAction* FluentMenuBar::itemAt(const QPoint& point, bool enabledOnly) const {
    ensureItemLayout();
    for (QAction* a : actions()) {
        if (!a || !a->isVisible() || (enabledOnly && !a->isEnabled())) continue;
        if (itemRects_.value(a).contains(point)) return a;
    }
    return nullptr;
}

QAction* FluentMenuBar::firstAvailableAction() const {
    for (QAction* a : actions())
        if (available(a)) return a;
    return nullptr;
}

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
    QAction* next = available(action) ? action : firstAvailableAction();
    if (next == currentAction_) return;
    currentAction_ = next;
    update();
}

void FluentMenuBar::activateItem(QAction* action) {
    if (!available(action)) return;
    setCurrentAction(action);
    if (action->menu()) {
        openItemMenu(action);
        return;
    }
    closeOpenMenu();
    action->activate(QAction::Trigger);
}

void FluentMenuBar::openItemMenu(QAction* action) {
    if (!available(action) || !action->menu()) return;
    if (openAction_ && openAction_ != action && openAction_->menu()) openAction_->menu()->hide();
    const QRect plate = itemRect(action);
    if (plate.isEmpty()) return;
    QMenu* menu = action->menu();
    menu->installEventFilter(this);
    openAction_ = action;
    hoveredAction_ = action;
    update();
    detail::presentMenu(menu, this, QPoint(plate.left(), plate.bottom() + 1), QPoint());
}

void FluentMenuBar::closeOpenMenu() {
    if (openAction_ && openAction_->menu()) openAction_->menu()->hide();
    openAction_ = nullptr;
    hoveredAction_ = nullptr;
    pressedAction_ = nullptr;
    update();
}

bool FluentMenuBar::event(QEvent* event) {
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
    if (event->type() == QEvent::KeyPress && openAction_ && watched == openAction_->menu())
        return handleMenuKey(openAction_->menu(), static_cast<QKeyEvent*>(event));
    if (watched->isWidgetType() && watched != this && isVisible() && isEnabled()) {
        auto* receiver = static_cast<QWidget*>(watched);
        if (receiver->window() == window()) {
            if (event->type() == QEvent::FocusIn) returnFocus_ = receiver;
            if (handleWindowKey(receiver, event)) return true;
        }
    }
    if (event->type() == QEvent::Show) {
        for (QAction* a : actions()) {
            if (a && a->menu() == watched) {
                openAction_ = a;
                setCurrentAction(a);
                hoveredAction_ = a;
                update();
                break;
            }
        }
    } else if ((event->type() == QEvent::Hide || event->type() == QEvent::Close) && openAction_ &&
               openAction_->menu() == watched) {
        openAction_ = nullptr;
        hoveredAction_ = nullptr;
        pressedAction_ = nullptr;
        update();
    }
    return false;
}

bool FluentMenuBar::handleWindowKey(QWidget* receiver, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Qt reports the pressed modifier key itself inconsistently across platforms.
            altArmed_ = key->key() == Qt::Key_Alt && (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier &&
                        !key->isAutoRepeat();
            if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::NoModifier || receiver == this) return false;
            enterBar();
            return true;
        }
        case QEvent::KeyRelease: {
            const bool lone = altArmed_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt;
            altArmed_ = false;
            if (!lone) return false;
            if (hasFocus())
                leaveBar();
            else
                enterBar();
            return true;
        }
        case QEvent::MouseButtonPress:
            altArmed_ = false;
            return false;
        default:
            return false;
    }
}

bool FluentMenuBar::handleMenuKey(QMenu* menu, QKeyEvent* event) {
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
            QAction* next = stepAction(openAction_, event->key() == Qt::Key_Left ? -1 : +1);
            if (!next || next == openAction_) return true;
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
    if (!firstAvailableAction()) return;
    setFocus(Qt::MenuBarFocusReason);
    if (!available(currentAction_)) setCurrentAction(firstAvailableAction());
}

void FluentMenuBar::leaveBar() {
    closeOpenMenu();
    if (!focusIfAble(returnFocus_, Qt::MenuBarFocusReason)) clearFocus();
}

void FluentMenuBar::keyPressEvent(QKeyEvent* event) {
    if (!isEnabled()) {
        QMenuBar::keyPressEvent(event);
        return;
    }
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
            if (!currentAction_) break;
            activateItem(currentAction_);
            event->accept();
            return;
        case Qt::Key_Escape:
            // The first Escape closes an open menu, the next one leaves the bar.
            if (openAction_)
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
            next = stepAction(currentAction_, -1);
            break;
        case Qt::Key_Right:
            next = stepAction(currentAction_, +1);
            break;
        default:
            QMenuBar::keyPressEvent(event);
            return;
    }
    if (event->key() == Qt::Key_Home || event->key() == Qt::Key_End || event->key() == Qt::Key_Left ||
        event->key() == Qt::Key_Right) {
        setCurrentAction(next);
        event->accept();
        return;
    }
    QMenuBar::keyPressEvent(event);
}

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
    pressedAction_ = a;
    hoveredAction_ = a;
    setCurrentAction(a);
    update();
    event->accept();
}

void FluentMenuBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QMenuBar::mouseReleaseEvent(event);
        return;
    }
    QAction* pressed = pressedAction_;
    pressedAction_ = nullptr;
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
    if (hovered != hoveredAction_) {
        hoveredAction_ = hovered;
        update();
    }
    if (openAction_ && hovered && hovered != openAction_ && hovered->isEnabled() && hovered->menu()) {
        setCurrentAction(hovered);
        openItemMenu(hovered);
    }
    event->accept();
}

void FluentMenuBar::leaveEvent(QEvent* event) {
    QMenuBar::leaveEvent(event);
    if (!openAction_ && hoveredAction_) {
        hoveredAction_ = nullptr;
        update();
    }
}

void FluentMenuBar::focusInEvent(QFocusEvent* event) {
    QMenuBar::focusInEvent(event);
    if (!currentAction_) currentAction_ = firstAvailableAction();
    update();
}

void FluentMenuBar::focusOutEvent(QFocusEvent* event) {
    QMenuBar::focusOutEvent(event);
    pressedAction_ = nullptr;
    update();
}

void FluentMenuBar::paintEvent(QPaintEvent*) {
    ensureItemLayout();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const ThemeColors& c = themeColors();
    if (backgroundVisible_) painter.fillRect(rect(), c.bgCanvas);
    painter.setFont(font());
    const int radius = radiusTokens().control;
    for (QAction* a : actions()) {
        if (!a || !a->isVisible()) continue;
        const QRect plate = itemRects_.value(a);
        if (plate.isEmpty() || !plate.intersects(rect())) continue;
        if (a->isEnabled()) {
            QColor fill;
            if (a == pressedAction_)
                fill = c.subtleTertiary;
            else if (a == openAction_ || a == hoveredAction_)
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
    layoutDirty_ = true;
}

void FluentMenuBar::actionEvent(QActionEvent* event) {
    QAction* action = event->action();
    if (event->type() == QEvent::ActionAdded && action) {
        if (action->menu()) action->menu()->installEventFilter(this);
        connect(action, &QAction::changed, this, [this, action] {
            if (action->menu()) action->menu()->installEventFilter(this);
            markDirty();
        });
    } else if (event->type() == QEvent::ActionRemoved && action) {
        if (action->menu()) action->menu()->removeEventFilter(this);
        itemRects_.remove(action);
        disconnect(action, &QAction::changed, this, nullptr);
        if (hoveredAction_ == action) hoveredAction_ = nullptr;
        if (pressedAction_ == action) pressedAction_ = nullptr;
        if (currentAction_ == action) currentAction_ = nullptr;
        if (openAction_ == action) openAction_ = nullptr;
    }
    QMenuBar::actionEvent(event);
    markDirty();
}

}  // namespace fluent::menus_toolbars
