/*
 * The box paints its own rounded face, bottom stroke, current text (when it is not editable) and
 * chevron. Left presses go to showPopup or hidePopup, which drive the popup that is built on
 * demand. The font comes from the typography role until a font arrives from elsewhere, and
 * syncLayout then pushes it to the managed height, the tracked line edit and the popup list.
 * trackLineEdit runs from the event, paint, mouse, key and wheel paths, so the filter follows
 * whatever edit QComboBox currently has. Opening and closing both report the expanded state
 * through notifyComboBoxExpanded.
 */
#include "kit/basicinput/combobox/combo_box.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "kit/basicinput/combobox/combo_box_accessible.h"
#include "kit/basicinput/combobox/combo_box_popup.h"
#include "kit/collections/list_view.h"
#include "kit/core/icon_font.h"
#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"
#include "kit/core/pixel_grid.h"
#include "kit/core/text_ink.h"
#include "kit/textfields/line_edit.h"
#include "kit/textfields/text_editing_context_menu.h"

namespace fluent::basicinput {

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent), m_chevronGlyph(QString(QChar(0xE972))) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    applyRoleFont();
    // 32 matches the initial managed height, so syncLayout treats this height as its own and
    // refits it to the size hint.
    setFixedHeight(32);
    const MotionTokens motion = motionTokens();
    m_pressAnimation = new QPropertyAnimation(this, "pressProgress", this);
    m_pressAnimation->setDuration(motion.slowDuration);
    m_pressAnimation->setEasingCurve(motion.easeOutCubic);
    // QComboBox re-places its edit whenever the index changes; keep the kit's text area.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { layoutLineEdit(); });
    detail::ensureComboBoxAccessible(this);
    onThemeChanged();
}

ComboBox::~ComboBox() {
    // The QPointer makes this a no-op if the popup was already destroyed.
    if (m_popup) delete m_popup.data();
}

ComboBox::ComboBoxPopup* ComboBox::popupWidget() const {
    return m_popup.data();
}

// ---- setters ----------------------------------------------------------------

void ComboBox::setFontRole(Typography::FontRole role) {
    // Same role while an explicit font is set: the explicit font is dropped and the role font is
    // reapplied, without emitting fontRoleChanged.
    if (role == m_fontRole) {
        if (!m_fontExplicit) return;
        m_fontExplicit = false;
        applyRoleFont();
        syncLayout();
        return;
    }
    m_fontRole = role;
    m_fontExplicit = false;
    applyRoleFont();
    syncLayout();
    emit fontRoleChanged();
}

void ComboBox::setContentPaddingH(int px) {
    if (px == m_contentPaddingH) return;
    m_contentPaddingH = px;
    updateGeometry();
    emit layoutChanged();
    update();
}

void ComboBox::setContentPaddingV(int px) {
    if (px == m_contentPaddingV) return;
    m_contentPaddingV = px;
    // Vertical padding changes the size hint's height, so the managed height is refitted.
    syncLayout();
    updateGeometry();
    emit layoutChanged();
    update();
}

void ComboBox::setChevronGlyph(const QString& glyph) {
    if (glyph == m_chevronGlyph) return;
    m_chevronGlyph = glyph;
    emit chevronChanged();
    update();
}

void ComboBox::setChevronSize(int px) {
    if (px == m_chevronSize) return;
    m_chevronSize = px;
    emit chevronChanged();
    update();
}

void ComboBox::setChevronOffset(const QPoint& offset) {
    if (offset == m_chevronOffset) return;
    m_chevronOffset = offset;
    emit chevronChanged();
    update();
}

void ComboBox::setPopupOffset(int px) {
    // Takes effect the next time the popup is fitted; the box face itself does not change.
    if (px == m_popupOffset) return;
    m_popupOffset = px;
    emit layoutChanged();
}

void ComboBox::setPressProgress(double progress) {
    // No equality check, since the animation calls this every frame.
    m_pressProgress = progress;
    update();
}

// ---- font and layout --------------------------------------------------------

void ComboBox::applyRoleFont() {
    // The previous value is restored rather than cleared, so a nested call does not lower the flag
    // too early.
    const bool previous = m_applyingFontRole;
    m_applyingFontRole = true;
    setFont(typographyFont(typography(m_fontRole)));
    m_applyingFontRole = previous;
}

void ComboBox::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Any font change that did not come through applyRoleFont, such as setFont from outside,
        // pins the font until setFontRole.
        if (!m_applyingFontRole) m_fontExplicit = true;
        syncLayout();
    }
}

void ComboBox::syncLayout() {
    // e.g. after setFixedHeight(40) from outside, both limits are 40 and not the managed height,
    // so that height is kept.
    if (minimumHeight() == m_managedHeight && maximumHeight() == m_managedHeight) {
        m_managedHeight = sizeHint().height();
        setFixedHeight(m_managedHeight);
    }
    syncLineEditFont();
    layoutLineEdit();
    if (m_popup) {
        m_popup->list()->setFont(font());
        if (m_popup->isOpen()) m_popup->fitToOwner();
        m_popup->list()->viewport()->update();
    }
    updateGeometry();
    update();
}

QSize ComboBox::sizeHint() const {
    const QFontMetrics fm(font());
    int widest = 80;
    for (int i = 0; i < count(); ++i) widest = std::max(widest, fm.horizontalAdvance(itemText(i)));
    // With the defaults and short items: 80 + 11 + 12 + 11 + 8 = 122 px.
    const int width = widest + m_chevronOffset.x() + m_chevronSize + m_contentPaddingH + 8;
    // e.g. a 20 px font with the default padding gives 28 px, raised to the spacing token if that
    // is larger.
    const int height = std::max(spacingTokens().spacing13, 2 * m_contentPaddingV + fm.height());
    return QSize(width, height);
}

void ComboBox::trackLineEdit() {
    QLineEdit* wanted = isEditable() ? lineEdit() : nullptr;
    // Still the same edit, or still none: nothing to move.
    if (wanted == m_trackedLineEdit) return;
    // The filter moves from the old edit to the new one, so only one edit is watched at a time.
    if (m_trackedLineEdit) m_trackedLineEdit->removeEventFilter(this);
    m_trackedLineEdit = wanted;
    if (!wanted) return;
    wanted->installEventFilter(this);
    // QComboBox placed the new edit by its own rules; give it the kit's font and text area.
    syncLineEditFont();
    layoutLineEdit();
}

void ComboBox::syncLineEditFont() {
    if (!m_trackedLineEdit) return;
    if (auto* kitEdit = qobject_cast<fluent::textfields::LineEdit*>(m_trackedLineEdit.data())) {
        // A kit LineEdit is styled through its own role and theme rather than a palette.
        kitEdit->setFontRole(m_fontRole);
        kitEdit->onThemeChanged();
    } else {
        // QComboBox's own edit would paint the platform's base and selection
        // colours over the kit's field.
        const ThemeColors& colors = themeColors();
        QPalette pal = m_trackedLineEdit->palette();
        for (int g = 0; g < QPalette::NColorGroups; ++g) {
            const auto group = QPalette::ColorGroup(g);
            pal.setColor(group, QPalette::Base, Qt::transparent);
            pal.setColor(group, QPalette::Window, Qt::transparent);
            pal.setColor(group, QPalette::Text, group == QPalette::Disabled ? colors.textDisabled : colors.textPrimary);
            pal.setColor(group, QPalette::PlaceholderText, colors.textSecondary);
            pal.setColor(group, QPalette::Highlight, colors.accentDefault);
            pal.setColor(group, QPalette::HighlightedText, colors.textOnAccent);
        }
        m_trackedLineEdit->setPalette(pal);
        m_trackedLineEdit->setFrame(false);
        m_trackedLineEdit->setAutoFillBackground(false);
    }
    // The font is set last in both branches so the edit always uses the box's current font.
    m_trackedLineEdit->setFont(font());
}

void ComboBox::layoutLineEdit() {
    if (!m_trackedLineEdit) return;
    // The right inset is 8 + chevron offset + chevron size (31 px by default), so typed text stops
    // short of the chevron; visualRect mirrors it for right-to-left.
    const QRect r = rect().adjusted(m_contentPaddingH, m_contentPaddingV, -(8 + m_chevronOffset.x() + m_chevronSize),
                                    -m_contentPaddingV);
    m_trackedLineEdit->setGeometry(QStyle::visualRect(layoutDirection(), rect(), r));
}

bool ComboBox::hasInputFocus() const {
    return hasFocus() || (m_trackedLineEdit && m_trackedLineEdit->hasFocus());
}

QRect ComboBox::chevronZone() const {
    // A full-height strip at the trailing edge, 27 px wide with the defaults.
    const int w = m_chevronSize + m_chevronOffset.x() + 4;
    return QStyle::visualRect(layoutDirection(), rect(), QRect(width() - w, 0, w, height()));
}

void ComboBox::onThemeChanged() {
    // The role font is reapplied first so that syncLayout and the edit sync below use the new
    // theme's font.
    if (!m_fontExplicit) applyRoleFont();
    syncLayout();
    if (m_popup) m_popup->onThemeChanged();
    // The edit is tracked before its font and palette are synced, so a newly created edit is
    // styled too.
    trackLineEdit();
    syncLineEditFont();
    update();
}

void ComboBox::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    layoutLineEdit();
}

bool ComboBox::event(QEvent* event) {
    if (m_focusCue.observe(event)) update();
    // Base event handling can delete the box, so nothing is touched afterwards unless the guard
    // still holds.
    QPointer<ComboBox> guard(this);
    const bool result = QComboBox::event(event);
    if (!guard) return result;
    trackLineEdit();
    // The edit's focus proxy is the box, so QComboBox hands focus-in to the edit
    // directly and the edit's event filter never sees it.
    if (event->type() == QEvent::FocusIn && m_trackedLineEdit) {
        m_trackedLineEdit->selectAll();
        update();
    }
    if (event->type() == QEvent::LayoutDirectionChange) {
        // A direction change mirrors the text area, so the edit is placed again.
        layoutLineEdit();
        update();
    }
    return result;
}

bool ComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (m_trackedLineEdit && watched == m_trackedLineEdit) {
        switch (event->type()) {
            case QEvent::FontChange:
                // Keeps the edit on the box's font whenever something else changes it.
                if (m_trackedLineEdit->font() != font()) m_trackedLineEdit->setFont(font());
                break;
            case QEvent::FocusIn:
                m_trackedLineEdit->selectAll();
                update();
                break;
            case QEvent::FocusOut:
                update();
                break;
            case QEvent::ContextMenu:
                // Only a plain QLineEdit using the default policy gets the kit's text-editing
                // menu; a kit LineEdit handles its own.
                if (!qobject_cast<fluent::textfields::LineEdit*>(m_trackedLineEdit.data()) &&
                    m_trackedLineEdit->contextMenuPolicy() == Qt::DefaultContextMenu) {
                    auto* menuEvent = static_cast<QContextMenuEvent*>(event);
                    if (fluent::menus_toolbars::detail::showTextEditingContextMenu(
                            m_trackedLineEdit, m_trackedLineEdit->createStandardContextMenu(), menuEvent->globalPos(),
                            QStringLiteral("FluentComboBox.LineEdit.ContextMenu"))) {
                        event->accept();
                        return true;
                    }
                    // The kit menu was not shown, so the event is ignored and left for normal
                    // handling.
                    event->ignore();
                }
                break;
            default:
                break;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

// ---- painting ---------------------------------------------------------------

void ComboBox::paintEvent(QPaintEvent*) {
    trackLineEdit();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& colors = themeColors();
    const double r = radiusTokens().control;
    const bool enabled = isEnabled();
    const bool editFocused = m_trackedLineEdit && m_trackedLineEdit->hasFocus();
    const QRectF bounds(rect());

    // Fill priority: disabled, then open or pressed, then hovered (but not while the edit has
    // focus), then default.
    QColor fill = colors.controlDefault;
    if (!enabled) {
        fill = colors.controlDisabled;
    } else if (m_popupOpen || m_pressed) {
        fill = colors.controlTertiary;
    } else if (m_hovered && !editFocused) {
        fill = colors.controlSecondary;
    }
    const fluent::detail::PixelGrid grid(&painter);
    const auto stroke = grid.alignedStrokeRect(bounds, 1.0);
    QPainterPath path;
    path.addRoundedRect(stroke.rect, r, r);
    painter.fillPath(path, fill);
    painter.setPen(QPen(colors.strokeDefault, stroke.width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(stroke.rect, r, r);
    painter.setPen(Qt::NoPen);
    // A focused edit gets a 2 px accent bar along the bottom; otherwise there is a 1 px secondary
    // stroke, which is hidden while pressed.
    if (editFocused && enabled) {
        painter.setBrush(colors.accentDefault);
        painter.drawRoundedRect(QRectF(bounds.left() + 0.5, bounds.bottom() - 2.5, bounds.width() - 1, 2), r - 1,
                                r - 1);
    } else if (enabled && !m_pressed) {
        painter.setBrush(colors.strokeSecondary);
        painter.drawRoundedRect(QRectF(bounds.left() + 1, bounds.bottom() - 1.5, bounds.width() - 2, 1), 1, 1);
    }

    if (!m_trackedLineEdit) {
        // The text area's trailing inset is 4 px narrower than the edit's, since no caret or
        // selection needs room here.
        const QRect t =
            QStyle::visualRect(layoutDirection(), rect(),
                               rect().adjusted(m_contentPaddingH, m_contentPaddingV,
                                               -(4 + m_chevronOffset.x() + m_chevronSize), -m_contentPaddingV));
        painter.setPen(enabled ? colors.textPrimary : colors.textDisabled);
        painter.setFont(font());
        const QString text =
            QFontMetricsF(font()).elidedText(currentText(), Qt::ElideRight, std::round(double(t.width())));
        const QRectF tr = QRectF(t).translated(0, inkCenterOffset(QRectF(t), font(), text));
        painter.drawText(tr, int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter)), text);
    }

    // The focus ring only shows while the focus cue is active, and never while the edit has focus,
    // because the accent bar marks that case.
    if (enabled && hasFocus() && m_focusCue.active() && !editFocused)
        paintFocusRing(&painter, bounds.adjusted(1.5, 1.5, -1.5, -1.5), std::max(r - 1, 0.0), colors);

    QColor chevron = enabled ? colors.textSecondary : colors.textDisabled;
    // s is 0 at the start and end of the press animation and 1 halfway; e.g. progress 0.5 halves
    // the chevron's alpha and moves it 3 px down.
    const double s = std::sin(m_pressProgress * M_PI);
    if (s > 0 && enabled) chevron.setAlphaF(chevron.alphaF() * (1.0 - 0.5 * s));
    // The chevron sits in a square 8 px larger than the glyph, 20 px with the defaults, centred
    // vertically and offset by the chevron offset.
    const int n = m_chevronSize + 8;
    const int x = int(std::round(bounds.right() - m_chevronOffset.x() - m_chevronSize - 4));
    const int y = int(std::round(bounds.center().y() - n / 2.0));
    QRect square = QStyle::visualRect(layoutDirection(), rect(), QRect(x, y, n, n));
    square.translate(0, m_chevronOffset.y() + int(std::round(3 * s)));
    // The hover backdrop behind the chevron only appears on an editable box, where the chevron is
    // a separate target from the text.
    if (isEditable() && enabled && m_chevronHovered) {
        painter.setBrush(m_pressed ? colors.subtleTertiary : colors.subtleSecondary);
        const double br = std::max(r - 1, 0.0);
        painter.drawRoundedRect(QRectF(square), br, br);
    }
    painter.setPen(chevron);
    fluent::drawIconGlyph(&painter, QRectF(square), m_chevronGlyph, m_chevronSize, Qt::AlignCenter);
}

// ---- pointer, keys, wheel ---------------------------------------------------

void ComboBox::mousePressEvent(QMouseEvent* event) {
    // Every press is accepted; only the left button opens or closes the popup.
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    // This press already closed the popup through light dismiss, so it is swallowed instead of
    // reopening the popup.
    if (m_ignoreNextPress) {
        m_ignoreNextPress = false;
        m_pressed = false;
        update();
        return;
    }
    m_pressed = true;
    // The animation restarts from 0 on every press, even if a previous one is still running.
    m_pressAnimation->stop();
    m_pressAnimation->setStartValue(0.0);
    m_pressAnimation->setEndValue(1.0);
    fluent::startAnimation(m_pressAnimation, motionTokens().slowDuration, true, QAbstractAnimation::KeepWhenStopped);
    if (m_popupOpen) {
        hidePopup();
    } else {
        showPopup();
    }
}

void ComboBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Only the press flag is cleared; the popup stays open after release.
        m_pressed = false;
        update();
    }
    event->accept();
}

void ComboBox::mouseMoveEvent(QMouseEvent* event) {
    trackLineEdit();
    // Chevron hover is only tracked when the box is editable, matching the backdrop drawn in
    // paintEvent.
    if (isEditable()) {
        const bool inside = chevronZone().contains(event->position().toPoint());
        if (inside != m_chevronHovered) {
            m_chevronHovered = inside;
            update();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void ComboBox::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void ComboBox::leaveEvent(QEvent* event) {
    m_hovered = false;
    // Leaving also drops chevron hover, since no move event reports the pointer leaving the
    // chevron zone.
    m_chevronHovered = false;
    update();
    QWidget::leaveEvent(event);
}

void ComboBox::keyPressEvent(QKeyEvent* event) {
    trackLineEdit();
    // Keys are ignored unless the box or its edit has focus, so they pass on to the parent
    // instead.
    if (!hasInputFocus()) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void ComboBox::wheelEvent(QWheelEvent* event) {
    trackLineEdit();
    // Without focus the wheel is passed on, so scrolling past the box does not change its index.
    if (!hasInputFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

// ---- opening and closing ----------------------------------------------------

void ComboBox::setModel(QAbstractItemModel* model) {
    QComboBox::setModel(model);
    // An open popup is rebound to the new model at once rather than left showing the old one.
    if (m_popupOpen && m_popup) m_popup->syncAndShow();
}

void ComboBox::showPopup() {
    // No-op when disabled, when empty, or when the popup is already open.
    if (!isEnabled() || count() == 0 || (m_popupOpen && m_popup)) return;
    // The flag is raised before syncAndShow, because commit and onClosed both check it.
    m_popupOpen = true;
    if (!m_popup) m_popup = new ComboBoxPopup(this);
    QPointer<ComboBox> guard(this);
    m_popup->syncAndShow();
    if (!guard) return;
    update();
    detail::notifyComboBoxExpanded(this);
}

void ComboBox::hidePopup() {
    if (!m_popupOpen) return;
    // Flags are cleared before close, so onClosed finds nothing to change and the repaint happens
    // here once.
    m_popupOpen = false;
    m_pressed = false;
    QPointer<ComboBox> guard(this);
    if (m_popup) m_popup->close();
    if (!guard) return;
    update();
    detail::notifyComboBoxExpanded(this);
    QComboBox::hidePopup();
}

}  // namespace fluent::basicinput
