/*
 * Turns a QLineEdit into a kit field: Qt's own frame is switched off, and paintEvent draws the kit
 * frame first, then lets QLineEdit draw its text over a transparent background. refreshStyle is
 * the shared path for margins, font role, clear-button geometry and theme: it writes padding into
 * a style sheet, then calls refreshPalette and sets the role font. Hover and focus flags come from
 * the widget's events; they select the frame style and, together with the text and read-only
 * state, show or hide the clear button placed at the right edge.
 */
#include "kit/textfields/line_edit.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <algorithm>

#include "kit/basicinput/button.h"
#include "kit/core/icon_font.h"
#include "kit/core/painting.h"
#include "kit/textfields/field_frame.h"
#include "kit/textfields/text_editing_context_menu.h"

namespace fluent::textfields {

namespace {

QMargins nonNegative(const QMargins& m) {
    return QMargins(std::max(0, m.left()), std::max(0, m.top()), std::max(0, m.right()), std::max(0, m.bottom()));
}

}  // namespace

// Blends each channel by the top alpha and returns an opaque colour; white at alpha 0.5 over black
// gives grey (0.5, 0.5, 0.5) with alpha 1.
QColor detail::compositeOver(const QColor& top, const QColor& bottom) {
    const double a = top.alphaF();
    auto mix = [a](double t, double b) { return t * a + b * (1.0 - a); };
    return QColor::fromRgbF(static_cast<float>(mix(top.redF(), bottom.redF())),
                            static_cast<float>(mix(top.greenF(), bottom.greenF())),
                            static_cast<float>(mix(top.blueF(), bottom.blueF())), 1.0f);
}

LineEdit::LineEdit(QWidget* parent) : QLineEdit(parent) {
    // With Qt's frame off, the kit frame drawn in paintEvent is the only frame; WA_Hover makes
    // hover changes repaint.
    setFrame(false);
    setAttribute(Qt::WA_Hover);
    setAutoFillBackground(false);

    m_clearButton = new basicinput::Button(this);
    m_clearButton->setObjectName(QStringLiteral("fluentLineEditClearButton"));
    m_clearButton->setAccessibleName(tr("Clear text"));
    m_clearButton->setFluentStyle(basicinput::Button::Subtle);
    m_clearButton->setFluentSize(basicinput::Button::Small);
    // The button never takes focus; its click handler also hands focus back to the field after
    // clearing.
    m_clearButton->setFocusPolicy(Qt::NoFocus);
    m_clearButton->setIconGlyph(QString(QChar(0xE894)), 16, iconFontFamilyName());
    m_clearButton->setFixedSize(m_clearButtonSize, m_clearButtonSize);
    // The button starts hidden and is shown only by updateClearButtonVisibility.
    m_clearButton->hide();

    connect(m_clearButton, &QAbstractButton::clicked, this, [this] {
        clear();
        setFocus(Qt::OtherFocusReason);
    });
    // The button appears or disappears as the text becomes non-empty or empty.
    connect(this, &QLineEdit::textChanged, this, [this] { updateClearButtonVisibility(); });
    // This runs after the button exists, because the right padding it writes depends on the
    // button's settings.
    refreshStyle();
}

LineEdit::~LineEdit() = default;

void LineEdit::setContentMargins(const QMargins& margins) {
    // Negative sides are clamped before the comparison, so margins of -2 count as equal to margins
    // of 0.
    const QMargins m = nonNegative(margins);
    if (m == m_contentMargins) return;
    m_contentMargins = m;
    refreshStyle();
    emit contentMarginsChanged();
}

void LineEdit::setFontRole(Typography::FontRole role) {
    if (role == m_fontRole) return;
    m_fontRole = role;
    refreshStyle();
    emit fontRoleChanged();
}

void LineEdit::setClearButtonEnabled(bool enabled) {
    if (enabled == m_clearButtonEnabled) return;
    m_clearButtonEnabled = enabled;
    updateClearButtonVisibility();
    // The right padding includes the button only while it is enabled, so the style sheet is
    // rebuilt.
    refreshStyle();
    emit clearButtonEnabledChanged();
}

void LineEdit::setClearButtonSize(int size) {
    size = std::max(0, size);
    if (size == m_clearButtonSize) return;
    m_clearButtonSize = size;
    m_clearButton->setFixedSize(size, size);
    layoutClearButton();
    refreshStyle();
    updateClearButtonVisibility();
    emit clearButtonSizeChanged();
}

void LineEdit::setClearButtonOffset(const QPoint& offset) {
    if (offset == m_clearButtonOffset) return;
    m_clearButtonOffset = offset;
    layoutClearButton();
    refreshStyle();
    emit clearButtonOffsetChanged();
}

void LineEdit::setFocusedBorderWidth(int width) {
    width = std::max(0, width);
    if (width == m_focusedBorderWidth) return;
    m_focusedBorderWidth = width;
    // Border widths affect painting only, so a repaint is enough.
    update();
    emit focusedBorderWidthChanged();
}

void LineEdit::setUnfocusedBorderWidth(int width) {
    width = std::max(0, width);
    if (width == m_unfocusedBorderWidth) return;
    m_unfocusedBorderWidth = width;
    update();
    emit unfocusedBorderWidthChanged();
}

void LineEdit::setFrameVisible(bool visible) {
    if (visible == m_frameVisible) return;
    m_frameVisible = visible;
    update();
    emit frameVisibleChanged();
}

void LineEdit::onThemeChanged() {
    refreshStyle();
}

void LineEdit::focusInEvent(QFocusEvent* event) {
    m_focused = true;
    // The flag is set before the repaint it schedules, so the next frame paints in the focused
    // style.
    update();
    updateClearButtonVisibility();
    QLineEdit::focusInEvent(event);
}

void LineEdit::focusOutEvent(QFocusEvent* event) {
    m_focused = false;
    update();
    updateClearButtonVisibility();
    QLineEdit::focusOutEvent(event);
}

void LineEdit::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    updateClearButtonVisibility();
    QWidget::enterEvent(event);
}

void LineEdit::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    updateClearButtonVisibility();
    QWidget::leaveEvent(event);
}

void LineEdit::paintEvent(QPaintEvent* event) {
    if (m_frameVisible) {
        // The frame goes under the text; QLineEdit then paints the text over the transparent Base
        // set in refreshPalette.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintFrame(&painter);
    }
    QLineEdit::paintEvent(event);
}

void LineEdit::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutClearButton();
}

void LineEdit::contextMenuEvent(QContextMenuEvent* event) {
    if (!event) return;
    QMenu* menu = createStandardContextMenu();
    // Qt's standard menu goes to the kit helper; the event is accepted only when the helper
    // reports it showed the menu.
    if (menus_toolbars::detail::showTextEditingContextMenu(this, menu, event->globalPos(),
                                                           QStringLiteral("FluentLineEdit.ContextMenu")))
        event->accept();
    else
        event->ignore();
}

void LineEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    // A style change can reset the palette, so the token colours are applied again.
    if (event && event->type() == QEvent::StyleChange) refreshPalette();
}

void LineEdit::refreshStyle() {
    const ThemeColors& c = themeColors();
    // With right margin 8, offset x 4 and size 24, the right padding is 36, so the text stops
    // before the button.
    int rightInset = m_contentMargins.right();
    if (m_clearButtonEnabled) rightInset += m_clearButtonOffset.x() + m_clearButtonSize;
    const QString sheet =
        QStringLiteral(
            "QLineEdit { background: transparent; selection-background-color: %5; selection-color: %6; "
            "padding-left: %1px; padding-right: %2px; padding-top: %3px; padding-bottom: %4px; border: none; }")
            .arg(m_contentMargins.left())
            .arg(rightInset)
            .arg(m_contentMargins.top())
            .arg(m_contentMargins.bottom())
            .arg(c.accentDefault.name(QColor::HexArgb), c.textOnAccent.name(QColor::HexArgb));
    // The sheet is set only when it differs; setting it can bring a StyleChange, which calls
    // refreshPalette again in changeEvent.
    if (styleSheet() != sheet) setStyleSheet(sheet);
    refreshPalette();
    setFont(typographyFont(typography(m_fontRole)));
}

void LineEdit::refreshPalette() {
    const ThemeColors& c = themeColors();
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::All, QPalette::Window, Qt::transparent);
    // The text colours are blended over bgLayerAlt into opaque colours, so the transparent field
    // does not change how the text looks.
    pal.setColor(QPalette::All, QPalette::Text, detail::compositeOver(c.textPrimary, c.bgLayerAlt));
    pal.setColor(QPalette::All, QPalette::PlaceholderText, detail::compositeOver(c.textTertiary, c.bgLayerAlt));
    pal.setColor(QPalette::All, QPalette::Highlight, c.accentDefault);
    pal.setColor(QPalette::Inactive, QPalette::Highlight, c.accentDefault);
    pal.setColor(QPalette::All, QPalette::HighlightedText, c.textOnAccent);
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, c.textOnAccent);
    pal.setColor(QPalette::Disabled, QPalette::Text, c.textDisabled);
    pal.setColor(QPalette::Disabled, QPalette::PlaceholderText, detail::compositeOver(c.textDisabled, c.bgLayerAlt));
    // setPalette runs only when a colour differs from the current palette.
    if (pal != palette()) setPalette(pal);
}

void LineEdit::layoutClearButton() {
    if (!m_clearButton) return;
    m_clearButton->setFixedSize(m_clearButtonSize, m_clearButtonSize);
    // The x offset is measured from the right edge and the y offset from the vertical centre: a
    // field 200 x 32 with offset (4, 0) and size 24 puts the button at (172, 4).
    m_clearButton->move(width() - m_clearButtonOffset.x() - m_clearButtonSize,
                        m_clearButtonOffset.y() + (height() - m_clearButtonSize) / 2);
}

void LineEdit::updateClearButtonVisibility() {
    if (!m_clearButton) return;
    // The button shows only when it is enabled, the text is not empty, the field is editable and
    // the field is focused or hovered.
    m_clearButton->setVisible(m_clearButtonEnabled && !text().isEmpty() && !isReadOnly() && (m_focused || m_hovered));
}

void LineEdit::paintFrame(QPainter* painter) {
    detail::FieldFrameState state;
    // Pressed is never set here, so the pressed style is never chosen for this field.
    state.disabled = testAttribute(Qt::WA_Disabled);
    state.readOnly = isReadOnly();
    state.focused = m_focused;
    state.hovered = m_hovered;
    state.focusedLineWidth = m_focusedBorderWidth;
    state.restLineWidth = m_unfocusedBorderWidth;
    detail::paintAlignedFieldFrame(painter, rect(), radiusTokens().control,
                                   detail::fieldFrameStyle(themeColors(), isDarkTheme(), state));
}

}  // namespace fluent::textfields
