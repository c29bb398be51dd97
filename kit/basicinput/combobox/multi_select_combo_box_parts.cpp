/*
 * Paints the closed face of the multi-select box, gives the select-all check box its click cycle,
 * clears the check-list's background and draws each list row. The trigger keeps no selection state
 * of its own: each time it paints, it reads the owner's selected count, texts, placeholder and
 * font. summaryText measures the joined texts against textRect to choose between the plain texts
 * and a count drawn in a pill. The row delegate takes colours and corner radius from the owning
 * box, and reads a keyboard-focus property that the popup sets on the list. Row parts are laid out
 * left to right and mirrored through QStyle::visualRect for right-to-left rows.
 */
#include "kit/basicinput/combobox/multi_select_combo_box_parts.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "kit/basicinput/combobox/multi_select_combo_box.h"
#include "kit/core/icon_font.h"
#include "kit/core/painting.h"
#include "kit/core/text_ink.h"

namespace fluent::basicinput {

namespace {

// The popup sets this property on the list under the same name. The delegate reads it so that
// focus rings appear only after keyboard use.
constexpr char kKeyboardFocusVisible[] = "fluentKeyboardFocusVisible";
constexpr char16_t kCheckGlyph = 0xE73E;

// Joins the texts with a single separator character and no spaces; an empty list gives an empty
// string.
QString joined(const QStringList& texts) {
    return texts.join(QChar(0x3001));
}

}  // namespace

// ---- trigger -----------------------------------------------------------------

MultiSelectComboBoxTrigger::MultiSelectComboBoxTrigger(MultiSelectComboBox* owner)
    : DropDownButton(owner), m_owner(owner) {
    setObjectName(QStringLiteral("MultiSelectComboBox.Trigger"));
    setAccessibleName(MultiSelectComboBox::tr("Open options"));
    setText(QString());
    setFluentStyle(Standard);
    setFluentSize(StandardSize);
    // The trigger never takes focus. Focus stays on the owner, and paintEvent draws the ring from
    // the owner's focus.
    setFocusPolicy(Qt::NoFocus);
    // The base focus visual is turned off so that the only ring is the one paintEvent draws when
    // the owner has focus.
    setFocusVisual(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(32);
}

QSize MultiSelectComboBoxTrigger::sizeHint() const {
    return QSize(240, 32);
}

QRectF MultiSelectComboBoxTrigger::textRect() const {
    // Reserves an 8 px gap plus the chevron's offset and size on the trailing side, clamping
    // negative values to 0. For example, an offset x of 10 and a size of 12 give a 30 px right
    // inset against 11 px on the left; visualRect swaps the two sides for right-to-left.
    const int right = 8 + std::max(chevronOffset().x(), 0) + std::max(chevronSize(), 0);
    const QRect t = rect().adjusted(11, 0, -right, 0);
    return QRectF(QStyle::visualRect(layoutDirection(), rect(), t));
}

// The flag is reset first so that callers get false on every early return.
QString MultiSelectComboBoxTrigger::summaryText(bool* pill) const {
    if (pill) *pill = false;
    if (!m_owner) return QString();
    // A count of zero or less shows the placeholder and never a pill.
    if (m_owner->selectedCount() <= 0) return m_owner->placeholderText();
    const QString all = joined(m_owner->selectedTexts());
    const QFontMetricsF fm(m_owner->font());
    const double width = textRect().width();
    // Measures with the owner's font, the same font paintEvent draws with, so the fit decision
    // matches what appears. For example, joined texts 250 px wide in a 210 px rect become the
    // count text, and pill is set.
    const bool fits = fm.horizontalAdvance(all) <= width;
    if (pill) *pill = !fits;
    return fits ? all : MultiSelectComboBox::tr("%n selected", nullptr, m_owner->selectedCount());
}

void MultiSelectComboBoxTrigger::paintEvent(QPaintEvent* event) {
    // The base button paints first and the summary is drawn on top; the constructor cleared the
    // button's own text.
    DropDownButton::paintEvent(event);
    if (!m_owner) return;
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QFont font = m_owner->font();
    p.setFont(font);
    const ThemeColors& c = themeColors();
    const bool chosen = m_owner->selectedCount() > 0;
    // Disabled takes priority; otherwise chosen texts use primary ink and the placeholder uses
    // tertiary.
    p.setPen(!isEnabled() ? c.textDisabled : (chosen ? c.textPrimary : c.textTertiary));
    bool pill = false;
    const QString summary = summaryText(&pill);
    const QRectF t = textRect();
    const QFontMetricsF fm(font);
    if (pill) {
        // The pill is the text width rounded up plus 16 px (8 px of padding on each side), capped
        // to the text rect, and at most 22 px tall.
        const double w = std::min(std::ceil(fm.horizontalAdvance(summary)) + 16, t.width());
        const double h = std::min(t.height(), 22.0);
        const QRectF pillRect =
            QStyle::alignedRect(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter, QSizeF(w, h).toSize(), t.toRect());
        p.save();
        p.setPen(QPen(c.strokeDivider, 1));
        p.setBrush(c.controlSecondary);
        const QRectF inset = pillRect.adjusted(0.5, 0.5, -0.5, -0.5);
        // A radius of half the height gives fully round ends. The 0.5 px inset puts the 1 px
        // stroke on pixel centres.
        p.drawRoundedRect(inset, inset.height() / 2, inset.height() / 2);
        p.restore();
        // Elides to the pill width less its 16 px of padding, matching the inner rect below, which
        // is narrowed by 8 px on each side.
        const QString elided = fm.elidedText(summary, Qt::ElideRight, std::max(0.0, pillRect.width() - 16));
        const QRectF inner = pillRect.adjusted(8, 0, -8, 0);
        p.drawText(inner.translated(0, inkCenterOffset(inner, font, elided)), Qt::AlignCenter, elided);
    } else {
        const QString elided = fm.elidedText(summary, Qt::ElideRight, std::max(0.0, t.width()));
        p.drawText(t.translated(0, inkCenterOffset(t, font, elided)),
                   int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter)), elided);
    }
    // Tied to the owner's focus because the trigger itself is NoFocus.
    if (isEnabled() && m_owner->hasFocus()) {
        QColor ring = c.textSecondary;
        ring.setAlpha(120);
        p.setPen(QPen(ring, 1));
        p.setBrush(Qt::NoBrush);
        const double r = radiusTokens().control;
        p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), r, r);
    }
}

// ---- select all ----------------------------------------------------------------

void MultiSelectComboBoxSelectAll::nextCheckState() {
    // A click moves a partially checked box to checked and a checked box to unchecked, so clicking
    // a mixed box selects everything.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// ---- list ------------------------------------------------------------------------

void MultiSelectComboBoxListView::paintEvent(QPaintEvent* event) {
    {
        QPainter p(viewport());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // Source composition replaces the viewport's pixels with the popup colour instead of
        // blending over them. With no event, the whole viewport is cleared.
        p.fillRect(event ? event->rect() : viewport()->rect(), themeColors().bgLayer);
    }
    collections::ListView::paintEvent(event);
}

// ---- rows ------------------------------------------------------------------------

MultiSelectComboBoxItemDelegate::MultiSelectComboBoxItemDelegate(MultiSelectComboBox* themeSource,
                                                                 collections::ListView* view)
    : QStyledItemDelegate(view), m_themeSource(themeSource), m_view(view) {}

QSize MultiSelectComboBoxItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // Every row is 36 px tall; a width of 0 leaves the width to the view.
    return QSize(0, 36);
}

void MultiSelectComboBoxItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
    if (!index.isValid() || !m_themeSource) return;
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const ThemeColors c = m_themeSource->themeColors();
    const double radius = m_themeSource->radiusTokens().control;
    const Qt::ItemFlags flags = index.flags();
    // Only rows that are both enabled and selectable get a hover fill, an active box and a focus
    // ring; all other rows are drawn disabled.
    const bool selectable = flags.testFlag(Qt::ItemIsEnabled) && flags.testFlag(Qt::ItemIsSelectable);
    const bool keyboardVisible = m_view && m_view->property(kKeyboardFocusVisible).toBool();
    // A ring needs the keyboard flag, plus either the option's focus state or a focused view whose
    // current index is this row.
    const bool focusWanted = keyboardVisible && (option.state.testFlag(QStyle::State_HasFocus) ||
                                                 (m_view->hasFocus() && m_view->currentIndex() == index));
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const Qt::LayoutDirection dir = option.direction;
    // The highlight rect is inset 4 px horizontally and 2 px vertically from the row.
    const QRect row = QStyle::visualRect(dir, option.rect, option.rect.adjusted(4, 2, -4, -2));

    if (hovered && selectable) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(c.subtleSecondary);
        painter->drawRoundedRect(QRectF(row), radius, radius);
    }

    // A 20×20 box sits 12 px from the leading edge and is centred vertically; in a 36 px row its
    // top is 8 px down.
    const QRect square = QStyle::visualRect(
        dir, option.rect, QRect(option.rect.left() + 12, option.rect.top() + (option.rect.height() - 20) / 2, 20, 20));
    QColor fill, border, glyph;
    if (!selectable) {
        fill = c.controlDisabled;
        border = c.strokeDivider;
        glyph = c.textDisabled;
    } else if (selected) {
        // Selected boxes leave border as an invalid QColor, so the outline step below skips them.
        fill = hovered ? c.accentSecondary : c.accentDefault;
        glyph = c.textOnAccent;
    } else {
        fill = hovered ? c.controlSecondary : c.controlDefault;
        border = hovered ? c.strokeStrong : c.strokeDefault;
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(QRectF(square), radius, radius);
    if (border.isValid()) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(border, 1));
        painter->drawRoundedRect(QRectF(square).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    // A check glyph is drawn only on selected rows: on the accent fill when the row is enabled, in
    // disabled ink otherwise.
    if (selected && glyph.isValid()) {
        painter->setPen(glyph);
        drawIconGlyph(painter, QRectF(square), QString(QChar(kCheckGlyph)), 12, Qt::AlignCenter);
    }

    // Positions run left to right and are mirrored for right-to-left rows.
    int x = option.rect.left() + 12 + 20 + 9;
    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    if (!icon.isNull()) {
        const QRect iconRect(x, option.rect.center().y() - 8, 16, 16);
        icon.paint(painter, QStyle::visualRect(dir, option.rect, iconRect), Qt::AlignCenter,
                   selectable ? QIcon::Normal : QIcon::Disabled, QIcon::Off);
        // With an icon, the text moves past it. For example, from a leading edge of 0 the icon
        // spans 41–56 and the text starts at 66; without an icon, the text starts at 41.
        x = iconRect.right() + 1 + 9;
    }
    const QRect textRect = QStyle::visualRect(
        dir, option.rect, QRect(x, option.rect.top(), std::max(option.rect.right() - 7 - x, 0), option.rect.height()));
    painter->setFont(option.font);
    painter->setPen(selectable ? c.textPrimary : c.textDisabled);
    const QFontMetricsF fm(option.font);
    const QString elided =
        fm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, std::max(0, textRect.width()));
    const QRectF tr(textRect);
    painter->drawText(tr.translated(0, inkCenterOffset(tr, option.font, elided)),
                      int(QStyle::visualAlignment(dir, Qt::AlignLeft | Qt::AlignVCenter)), elided);

    if (focusWanted && selectable) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(c.strokeFocusOuter, 1));
        // Two rings are drawn: the outer one at a 0.5 px inset, and the inner one at 1.5 px with
        // its radius reduced by 1 and floored at 0.
        painter->drawRoundedRect(QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter->setPen(QPen(c.strokeFocusInner, 1));
        painter->drawRoundedRect(QRectF(row).adjusted(1.5, 1.5, -1.5, -1.5), std::max(radius - 1, 0.0),
                                 std::max(radius - 1, 0.0));
    }
    // Restores pen, brush, font and hints so that the view's painter state is unchanged for the
    // next row.
    painter->restore();
}

}  // namespace fluent::basicinput
