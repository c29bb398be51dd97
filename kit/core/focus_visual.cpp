/*
 * Draws the keyboard focus ring. FocusTracker, an event filter on the application, sets m_keyboard
 * from focus reasons and from key or pointer presses. It then calls follow(), which puts one
 * FocusRing over the focused widget or hides it. The ring is a child of the widget's parent, grown
 * by kMargin and cut to the parent's rect, and it is painted in the manager's current theme.
 * install() makes the one tracker, which the application owns; the tracker's destructor clears the
 * static pointer.
 */
#include "kit/core/focus_visual.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include "kit/core/fluent_theme_manager.h"
#include "kit/core/keyboard_focus.h"
#include "kit/core/theme_palette.h"

namespace fluent {

namespace {

// 2 + 1 = 3 pixels on each side, which leaves room for both rings.
constexpr int kMargin = FocusVisual::kOuterWidth + FocusVisual::kInnerWidth;
constexpr double kRadius = 7.0;

class FocusRing : public QWidget {
public:
    explicit FocusRing(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("fluentFocusVisual"));
        // Mouse-transparent and unfocusable, so presses reach the control underneath and the ring
        // never takes the focus it marks.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    // Drawn along the inside of this widget, which is the control grown by the
    // rings' width (cut back where the parent ends, so it never goes unseen).
    void paintEvent(QPaintEvent*) override {
        const ThemeColors& colors = ThemePalette::instance().colors(FluentThemeManager::instance().theme());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        const QRectF whole(rect());
        // A pen is centred on its path, so each rect is inset by half its width. The 2-px outer
        // stroke covers 0..2 px from the edge, and the 1-px inner stroke, inset 2.5, covers 2..3;
        // both stay inside the 3-px margin.
        const double outer = FocusVisual::kOuterWidth / 2.0;
        painter.setPen(QPen(colors.textPrimary, FocusVisual::kOuterWidth));
        painter.drawRoundedRect(whole.adjusted(outer, outer, -outer, -outer), kRadius, kRadius);
        const double inner = FocusVisual::kOuterWidth + FocusVisual::kInnerWidth / 2.0;
        painter.setPen(QPen(colors.strokeFocusInner, FocusVisual::kInnerWidth));
        painter.drawRoundedRect(whole.adjusted(inner, inner, -inner, -inner), kRadius - 2, kRadius - 2);
    }
};

// Watches the application's input and focus and keeps the ring on the focused
// widget while the last input came from the keyboard.
class FocusTracker : public QObject {
public:
    static FocusTracker*& instance() {
        static FocusTracker* tracker = nullptr;
        return tracker;
    }

    explicit FocusTracker(QObject* parent) : QObject(parent) {
        // Constructing a cue makes sure the input-device tracker exists, so lastInputWasKeyboard()
        // has data to answer from.
        KeyboardFocusCue start;  // starts the application's input-device tracking
        (void)start;
        qApp->installEventFilter(this);
    }
    ~FocusTracker() override { instance() = nullptr; }

    QWidget* visibleRing() const { return m_ring && m_ring->isVisible() ? m_ring.data() : nullptr; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::FocusIn: {
                const auto reason = static_cast<QFocusEvent*>(event)->reason();
                if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                    reason == Qt::ShortcutFocusReason || reason == Qt::MenuBarFocusReason)
                    m_keyboard = true;
                else if (reason == Qt::MouseFocusReason)
                    m_keyboard = false;
                else
                    m_keyboard = lastInputWasKeyboard();
                follow();
                break;
            }
            case QEvent::KeyPress:
                // follow() runs only when the mode flips, not on every key.
                if (!m_keyboard) {
                    m_keyboard = true;
                    follow();
                }
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::TouchBegin:
                if (m_keyboard) {
                    m_keyboard = false;
                    follow();
                }
                break;
            case QEvent::FocusOut:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::ParentChange:
            case QEvent::EnabledChange:
                // Re-places or hides the ring when the target or its parent changes geometry,
                // visibility, parent or enabled state. On FocusOut the focus widget may be null,
                // and then the ring hides.
                if (m_target && (watched == m_target.data() || watched == m_target->parentWidget())) follow();
                break;
            default:
                break;
        }
        return false;
    }

private:
    void follow() {
        // follow() moves, reparents and shows the ring, which sends events back through this
        // filter; the flag keeps them from re-entering.
        if (m_following) return;
        m_following = true;
        QWidget* target = QApplication::focusWidget();
        QWidget* parent = target ? target->parentWidget() : nullptr;
        // The ring marks a control to act on; a container that holds the
        // focus (a dialog taking it as it opens, a scrolling page) gets none.
        const bool shown = m_keyboard && parent && !target->isWindow() && target->isVisible() &&
                           target != m_ring.data() && !firstTabStop(target);
        m_target = shown ? target : nullptr;
        if (!shown) {
            if (m_ring) m_ring->hide();
        } else {
            if (!m_ring) {
                // The ring is made on first need. m_ring goes null if the ring's parent is
                // destroyed, and a new ring is made the next time.
                m_ring = new FocusRing(parent);
            } else if (m_ring->parentWidget() != parent) {
                m_ring->setParent(parent);
            }
            // For a target at (10, 10, 100×30), the ring covers (7, 7, 106×36), which is then cut
            // to the parent's rect.
            const QRect area = target->geometry().adjusted(-kMargin, -kMargin, kMargin, kMargin) & parent->rect();
            m_ring->setGeometry(area);
            m_ring->raise();
            m_ring->show();
            m_ring->update();
        }
        m_following = false;
    }

    bool m_keyboard = false;
    bool m_following = false;
    QPointer<QWidget> m_target;
    QPointer<FocusRing> m_ring;
};

}  // namespace

void FocusVisual::install() {
    // Does nothing once a tracker exists or when no application is running.
    if (FocusTracker::instance() || !qApp) return;
    FocusTracker::instance() = new FocusTracker(qApp);
}

QWidget* FocusVisual::visibleRingForTesting() {
    return FocusTracker::instance() ? FocusTracker::instance()->visibleRing() : nullptr;
}

}  // namespace fluent
