/*
 * Paints a combo box by hand and drives its own popup and its editable line edit. Event handlers
 * set hovered_, pressed_, popupOpen_ and chevronHovered_, and paintEvent turns them into fill,
 * underline and chevron colours. A press also animates pressProgress, which briefly dips and fades
 * the chevron. The popup is created on the first showPopup and deleted in the destructor.
 * trackLineEdit is called from event, paint and input handlers so that the event filter, font and
 * geometry follow whichever QLineEdit the box currently has. syncLayout is the shared path after
 * font or padding changes.
 */
#include "kit/basicinput/combo_box.h"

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

#include "kit/basicinput/combo_box_popup.h"
#include "kit/collections/list_view.h"
#include "kit/core/icon_font.h"
#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"
#include "kit/core/pixel_grid.h"
#include "kit/textfields/line_edit.h"
#include "kit/textfields/text_editing_context_menu.h"

namespace fluent::basicinput {

namespace {

// Returns the vertical shift that centres the text's visible ink, rather than its line box, in
// rect. Example: for a rect with top 0 and height 20, a line height of 16, ascent 12 and a
// tight-box centre of -5, the line top is 2, the baseline 14 and the ink centre 9. The rect centre
// is 10, so the shift is +1. An invalid rect, empty text or empty ink gives 0.
double inkOffset(const QRectF& rect, const QFont& font, const QString& text) {
    if (!rect.isValid() || rect.isEmpty() || text.isEmpty()) return 0.0;
    const QFontMetricsF fm(font);
    const QRectF tight = fm.tightBoundingRect(text);
    if (!tight.isValid() || tight.isEmpty()) return 0.0;
    return rect.center().y() - (rect.top() + (rect.height() - fm.height()) * 0.5 + fm.ascent() + tight.center().y());
}

}  // namespace

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent), chevronGlyph_(QString(QChar(0xE972))) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    applyRoleFont();
    // syncLayout replaces a fixed height only while it equals managedHeight_, so a height a caller
    // sets later is left alone.
    setFixedHeight(32);
    const MotionTokens motion = motionTokens();
    pressAnimation_ = new QPropertyAnimation(this, "pressProgress", this);
    pressAnimation_->setDuration(motion.slowDuration);
    pressAnimation_->setEasingCurve(motion.easeOutCubic);
    // QComboBox re-places its edit whenever the index changes; keep the kit's text area.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { layoutLineEdit(); });
    // Runs the full theme path once, so the role font, layout and edit tracking all apply from the
    // start.
    onThemeChanged();
}

// popup_ is a guarded pointer, so a popup already destroyed elsewhere is skipped.
ComboBox::~ComboBox() {
    if (popup_) delete popup_.data();
}

ComboBox::ComboBoxPopup* ComboBox::popupWidget() const {
    return popup_.data();
}

// ---- setters ----------------------------------------------------------------

void ComboBox::setFontRole(Typography::FontRole role) {
    // When the role is unchanged, only an explicit font matters: it is dropped and the role font
    // reapplied, with no signal because the role did not change.
    if (role == fontRole_) {
        if (!fontExplicit_) return;
        fontExplicit_ = false;
        applyRoleFont();
        syncLayout();
        return;
    }
    fontRole_ = role;
    fontExplicit_ = false;
    applyRoleFont();
    syncLayout();
    emit fontRoleChanged();
}

// Horizontal padding enters sizeHint's width, so layouts are asked to query it again.
void ComboBox::setContentPaddingH(int px) {
    if (px == contentPaddingH_) return;
    contentPaddingH_ = px;
    updateGeometry();
    emit layoutChanged();
    update();
}

// Vertical padding changes both the height hint and the edit's rectangle, so it goes through
// syncLayout.
void ComboBox::setContentPaddingV(int px) {
    if (px == contentPaddingV_) return;
    contentPaddingV_ = px;
    syncLayout();
    updateGeometry();
    emit layoutChanged();
    update();
}

void ComboBox::setChevronGlyph(const QString& glyph) {
    if (glyph == chevronGlyph_) return;
    chevronGlyph_ = glyph;
    emit chevronChanged();
    update();
}

void ComboBox::setChevronSize(int px) {
    if (px == chevronSize_) return;
    chevronSize_ = px;
    emit chevronChanged();
    update();
}

void ComboBox::setChevronOffset(const QPoint& offset) {
    if (offset == chevronOffset_) return;
    chevronOffset_ = offset;
    emit chevronChanged();
    update();
}

// Nothing in the closed box depends on the popup offset, so there is no repaint.
void ComboBox::setPopupOffset(int px) {
    if (px == popupOffset_) return;
    popupOffset_ = px;
    emit layoutChanged();
}

void ComboBox::setPressProgress(double progress) {
    pressProgress_ = progress;
    update();
}

// ---- font and layout --------------------------------------------------------

void ComboBox::applyRoleFont() {
    // setFont sends FontChange synchronously. The flag stops changeEvent from taking the role font
    // for an explicit one, and it is restored rather than cleared so nested calls keep it.
    const bool previous = applyingFontRole_;
    applyingFontRole_ = true;
    setFont(typographyFont(typography(fontRole_)));
    applyingFontRole_ = previous;
}

// Any other font change marks the font explicit. onThemeChanged then leaves it in place until
// setFontRole is called.
void ComboBox::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        if (!applyingFontRole_) fontExplicit_ = true;
        syncLayout();
    }
}

void ComboBox::syncLayout() {
    // The height is managed only while minimum and maximum both equal the last managed height. For
    // example, a box fixed at 32 with managedHeight_ of 32 is refixed at 40 when sizeHint's height
    // becomes 40.
    if (minimumHeight() == managedHeight_ && maximumHeight() == managedHeight_) {
        managedHeight_ = sizeHint().height();
        setFixedHeight(managedHeight_);
    }
    syncLineEditFont();
    layoutLineEdit();
    // An open popup takes the new font and is fitted to the box again.
    if (popup_) {
        popup_->list()->setFont(font());
        if (popup_->isOpen()) popup_->fitToOwner();
        popup_->list()->viewport()->update();
    }
    updateGeometry();
    update();
}

QSize ComboBox::sizeHint() const {
    const QFontMetrics fm(font());
    int widest = 80;
    for (int i = 0; i < count(); ++i) widest = std::max(widest, fm.horizontalAdvance(itemText(i)));
    // Example: with items up to 120 px wide, a chevron offset x of 8, a chevron of 12 and padding
    // of 11, the width is 120 + 8 + 12 + 11 + 8 = 159. Items narrower than 80 px count as 80.
    const int width = widest + chevronOffset_.x() + chevronSize_ + contentPaddingH_ + 8;
    // The height is never below spacing13, even for small fonts and padding.
    const int height = std::max(spacingTokens().spacing13, 2 * contentPaddingV_ + fm.height());
    return QSize(width, height);
}

// The edit is followed only while the box is editable. Switching to non-editable removes the
// filter from the old edit, and an edit already deleted reads as null and is skipped.
void ComboBox::trackLineEdit() {
    QLineEdit* wanted = isEditable() ? lineEdit() : nullptr;
    if (wanted == trackedLineEdit_) return;
    if (trackedLineEdit_) trackedLineEdit_->removeEventFilter(this);
    trackedLineEdit_ = wanted;
    if (!wanted) return;
    wanted->installEventFilter(this);
    // QComboBox placed the new edit by its own rules; give it the kit's font and text area.
    syncLineEditFont();
    layoutLineEdit();
}

void ComboBox::syncLineEditFont() {
    if (!trackedLineEdit_) return;
    // A kit LineEdit is given the same role and a theme refresh. setFont then applies the box's
    // font to every edit.
    if (auto* kitEdit = qobject_cast<fluent::textfields::LineEdit*>(trackedLineEdit_.data())) {
        kitEdit->setFontRole(fontRole_);
        kitEdit->onThemeChanged();
    }
    trackedLineEdit_->setFont(font());
}

void ComboBox::layoutLineEdit() {
    if (!trackedLineEdit_) return;
    // The edit is inset by the padding and stops 8 px plus the chevron's width from the right
    // edge, then mirrored for right-to-left layouts.
    const QRect r = rect().adjusted(contentPaddingH_, contentPaddingV_, -(8 + chevronOffset_.x() + chevronSize_),
                                    -contentPaddingV_);
    trackedLineEdit_->setGeometry(QStyle::visualRect(layoutDirection(), rect(), r));
}

// Focus may sit on the embedded edit rather than on the box itself.
bool ComboBox::hasInputFocus() const {
    return hasFocus() || (trackedLineEdit_ && trackedLineEdit_->hasFocus());
}

// A full-height strip on the trailing side, chevron size plus offset x plus 4 wide. It is used
// only for chevron hover in editable mode.
QRect ComboBox::chevronZone() const {
    const int w = chevronSize_ + chevronOffset_.x() + 4;
    return QStyle::visualRect(layoutDirection(), rect(), QRect(width() - w, 0, w, height()));
}

// The role font is applied first so that syncLayout measures with it. The edit is refreshed last
// so it picks up that font.
void ComboBox::onThemeChanged() {
    if (!fontExplicit_) applyRoleFont();
    syncLayout();
    if (popup_) popup_->onThemeChanged();
    trackLineEdit();
    syncLineEditFont();
    update();
}

void ComboBox::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    layoutLineEdit();
}

bool ComboBox::event(QEvent* event) {
    // The base handler may destroy the box. The guard returns the base result without touching
    // members if that happens.
    QPointer<ComboBox> guard(this);
    const bool result = QComboBox::event(event);
    if (!guard) return result;
    // Tracking after every event picks up an edit created by setEditable or setLineEdit.
    trackLineEdit();
    // The edit's focus proxy is the box, so QComboBox hands focus-in to the edit
    // directly and the edit's event filter never sees it.
    if (event->type() == QEvent::FocusIn && trackedLineEdit_) {
        trackedLineEdit_->selectAll();
        update();
    }
    // The edit's rectangle depends on the direction, so it is mirrored again.
    if (event->type() == QEvent::LayoutDirectionChange) {
        layoutLineEdit();
        update();
    }
    return result;
}

bool ComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (trackedLineEdit_ && watched == trackedLineEdit_) {
        switch (event->type()) {
            // Font changes on the edit are forced back to the box font. The comparison avoids
            // calling setFont when the fonts already match.
            case QEvent::FontChange:
                if (trackedLineEdit_->font() != font()) trackedLineEdit_->setFont(font());
                break;
            // Selecting all on focus-in, and repainting so the accent underline appears.
            case QEvent::FocusIn:
                trackedLineEdit_->selectAll();
                update();
                break;
            case QEvent::FocusOut:
                update();
                break;
            // Only edits that are not kit LineEdits and use the default policy get the kit
            // text-editing menu. When that menu is shown, the event is consumed.
            case QEvent::ContextMenu:
                if (!qobject_cast<fluent::textfields::LineEdit*>(trackedLineEdit_.data()) &&
                    trackedLineEdit_->contextMenuPolicy() == Qt::DefaultContextMenu) {
                    auto* menuEvent = static_cast<QContextMenuEvent*>(event);
                    if (fluent::menus_toolbars::detail::showTextEditingContextMenu(
                            trackedLineEdit_, trackedLineEdit_->createStandardContextMenu(), menuEvent->globalPos(),
                            QStringLiteral("FluentComboBox.LineEdit.ContextMenu"))) {
                        event->accept();
                        return true;
                    }
                    // When the menu is not shown, the event is marked ignored and passed on.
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
    // Tracking first means editFocused, and the choice between painted text and the edit, use the
    // current edit.
    trackLineEdit();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& colors = themeColors();
    const double r = radiusTokens().control;
    const bool enabled = isEnabled();
    const bool editFocused = trackedLineEdit_ && trackedLineEdit_->hasFocus();
    const QRectF bounds(rect());

    // Fill priority: disabled, then popup open or pressed, then hovered (unless the edit has
    // focus), then default.
    QColor fill = colors.controlDefault;
    if (!enabled) {
        fill = colors.controlDisabled;
    } else if (popupOpen_ || pressed_) {
        fill = colors.controlTertiary;
    } else if (hovered_ && !editFocused) {
        fill = colors.controlSecondary;
    }
    // Fill and outline share one stroke rectangle aligned by the pixel grid, so their edges line
    // up.
    const fluent::detail::PixelGrid grid(&painter);
    const auto stroke = grid.alignedStrokeRect(bounds, 1.0);
    QPainterPath path;
    path.addRoundedRect(stroke.rect, r, r);
    painter.fillPath(path, fill);
    painter.setPen(QPen(colors.strokeDefault, stroke.width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(stroke.rect, r, r);
    painter.setPen(Qt::NoPen);
    // A focused edit gets a 2 px accent bar along the bottom. Otherwise an enabled box that is not
    // pressed gets a 1 px secondary line, and a pressed or disabled box gets none.
    if (editFocused && enabled) {
        painter.setBrush(colors.accentDefault);
        painter.drawRoundedRect(QRectF(bounds.left() + 0.5, bounds.bottom() - 2.5, bounds.width() - 1, 2), r - 1,
                                r - 1);
    } else if (enabled && !pressed_) {
        painter.setBrush(colors.strokeSecondary);
        painter.drawRoundedRect(QRectF(bounds.left() + 1, bounds.bottom() - 1.5, bounds.width() - 2, 1), 1, 1);
    }

    // Without an edit, the current text is painted elided to the text area. That area reserves 4
    // px plus the chevron on the trailing side.
    if (!trackedLineEdit_) {
        const QRect t =
            QStyle::visualRect(layoutDirection(), rect(),
                               rect().adjusted(contentPaddingH_, contentPaddingV_,
                                               -(4 + chevronOffset_.x() + chevronSize_), -contentPaddingV_));
        painter.setPen(enabled ? colors.textPrimary : colors.textDisabled);
        painter.setFont(font());
        const QString text =
            QFontMetricsF(font()).elidedText(currentText(), Qt::ElideRight, std::round(double(t.width())));
        // The shift from inkOffset centres the glyphs' ink rather than the font's line box.
        const QRectF tr = QRectF(t).translated(0, inkOffset(QRectF(t), font(), text));
        painter.drawText(tr, int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter)), text);
    }

    QColor chevron = enabled ? colors.textSecondary : colors.textDisabled;
    // s = sin(pi × progress) is 0 at the start and end and 1 halfway. At progress 0.5 the chevron
    // is at half alpha and 3 px lower, and at 1 it is back at rest.
    const double s = std::sin(pressProgress_ * M_PI);
    if (s > 0 && enabled) chevron.setAlphaF(chevron.alphaF() * (1.0 - 0.5 * s));
    // The square is the chevron plus 8, so the hover background pads 4 px around it. Example: with
    // chevron 12, offset x 8 and right edge 199, x = 175 and the square spans 175 to 195.
    const int n = chevronSize_ + 8;
    const int x = int(std::round(bounds.right() - chevronOffset_.x() - chevronSize_ - 4));
    const int y = int(std::round(bounds.center().y() - n / 2.0));
    QRect square = QStyle::visualRect(layoutDirection(), rect(), QRect(x, y, n, n));
    square.translate(0, chevronOffset_.y() + int(std::round(3 * s)));
    // Only editable boxes highlight the chevron, where it is a separate target from the text edit.
    if (isEditable() && enabled && chevronHovered_) {
        painter.setBrush(pressed_ ? colors.subtleTertiary : colors.subtleSecondary);
        const double br = std::max(r - 1, 0.0);
        painter.drawRoundedRect(QRectF(square), br, br);
    }
    painter.setPen(chevron);
    fluent::drawIconGlyph(&painter, QRectF(square), chevronGlyph_, chevronSize_, Qt::AlignCenter);
}

// ---- pointer, keys, wheel ---------------------------------------------------

void ComboBox::mousePressEvent(QMouseEvent* event) {
    // Every press is accepted so it does not reach the parent, but only the left button acts.
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    // When ignoreNextPress_ is set, one press is consumed without toggling the popup.
    if (ignoreNextPress_) {
        ignoreNextPress_ = false;
        pressed_ = false;
        update();
        return;
    }
    pressed_ = true;
    pressAnimation_->stop();
    pressAnimation_->setStartValue(0.0);
    pressAnimation_->setEndValue(1.0);
    fluent::startAnimation(pressAnimation_, motionTokens().slowDuration, true, QAbstractAnimation::KeepWhenStopped);
    // Each left press toggles the popup.
    if (popupOpen_) {
        hidePopup();
    } else {
        showPopup();
    }
}

void ComboBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = false;
        update();
    }
    event->accept();
}

// Chevron hover is tracked only when editable, and a repaint happens only when it changes.
void ComboBox::mouseMoveEvent(QMouseEvent* event) {
    trackLineEdit();
    if (isEditable()) {
        const bool inside = chevronZone().contains(event->position().toPoint());
        if (inside != chevronHovered_) {
            chevronHovered_ = inside;
            update();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void ComboBox::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void ComboBox::leaveEvent(QEvent* event) {
    hovered_ = false;
    chevronHovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

void ComboBox::keyPressEvent(QKeyEvent* event) {
    trackLineEdit();
    // Without focus on the box or its edit, keys are ignored and so go to the parent.
    if (!hasInputFocus()) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

// The same focus rule applies to the wheel, so scrolling over an unfocused box scrolls its parent
// instead.
void ComboBox::wheelEvent(QWheelEvent* event) {
    trackLineEdit();
    if (!hasInputFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

// ---- opening and closing ----------------------------------------------------

void ComboBox::setModel(QAbstractItemModel* model) {
    // An open popup resyncs with the new model.
    QComboBox::setModel(model);
    if (popupOpen_ && popup_) popup_->syncAndShow();
}

void ComboBox::showPopup() {
    // The popup refuses to open when the box is disabled or empty, or when it is already open.
    if (!isEnabled() || count() == 0 || (popupOpen_ && popup_)) return;
    popupOpen_ = true;
    if (!popup_) popup_ = new ComboBoxPopup(this);
    // The guard skips the repaint when syncAndShow leads to the box being destroyed.
    QPointer<ComboBox> guard(this);
    popup_->syncAndShow();
    if (guard) update();
}

void ComboBox::hidePopup() {
    if (!popupOpen_) return;
    // Both flags are cleared before closing, so a hidePopup reached again while closing returns
    // early.
    popupOpen_ = false;
    pressed_ = false;
    QPointer<ComboBox> guard(this);
    if (popup_) popup_->close();
    if (!guard) return;
    update();
    // The base hidePopup runs last, once the kit popup is closed.
    QComboBox::hidePopup();
}

}  // namespace fluent::basicinput
