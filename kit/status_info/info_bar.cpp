/*
 * Implements an inline notification widget that owns a title label, a message label and a close
 * button, can host an action widget supplied by the application, and paints its own tinted rounded
 * background and severity badge. Each property setter follows one pattern: it ignores unchanged or
 * out-of-range values, stores the new value, and refreshes only what that value affects (colours,
 * text style, child visibility, layout or a repaint). It then notifies the accessibility layer
 * where that applies and emits the change signal. Layout is manual: relayout() updates the
 * geometry hint and then calls layoutContent(), which places the children using the current size;
 * resizeEvent also calls layoutContent(). Colours are cached from the theme by refreshColors() and
 * reapplied when the theme or the enabled state changes.
 */
#include "kit/status_info/info_bar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "kit/basicinput/button.h"
#include "kit/core/icon_font.h"
#include "kit/core/painting.h"
#include "kit/core/theme_tokens.h"
#include "kit/status_info/progress_animation.h"
#include "kit/status_info/status_presentation_accessible.h"
#include "kit/textfields/label.h"

namespace fluent::status_info {

namespace {

// Fixed height of one text row (the title row and the single-line message), used by layout, sizing
// and badge centring alike; it is not derived from the fonts.
constexpr int kLineHeight = 20;
// Horizontal gap kept between the text area and the close button, both in textRight() and in
// sizeHint().
constexpr int kCloseGap = 12;
// Vertical gap above the action widget in multi-line mode.
constexpr int kActionGap = 12;
// Single-line gap between the end of the message and the start of the action widget.
constexpr int kActionMessageGap = 8;
constexpr int kCloseGlyphSize = 16;
// Code point drawn from the icon font family on the close button.
constexpr char16_t kCloseGlyph = 0xE8BB;

// The same role-to-font conversion feeds both the label fonts and the QFontMetrics measurements,
// so measured and rendered text agree.
QFont roleFont(const FluentElement& element, Typography::FontRole role) {
    return typographyFont(element.typography(role));
}

}  // namespace

// The order of these calls matters: the children must exist before the later calls touch them, and
// refreshColors() must run before applyTextStyle() because the style sheet reads m_textColor.
InfoBar::InfoBar(QWidget* parent) : QWidget(parent) {
    detail::installStatusPresentationAccessibleFactory();
    setAttribute(Qt::WA_TranslucentBackground);
    // Fixed horizontal policy makes the width follow sizeHint(), which is m_preferredWidth;
    // Minimum vertical lets a layout grow the bar taller than the hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    createChildren();
    refreshColors();
    applyTextStyle();
    updateChildVisibility();
    updateCloseButtonEnabled();
}

InfoBar::~InfoBar() {
    // The action widget is the application's: it dies with the bar like any
    // child, but the bar must not react to that while being destroyed.
    disconnect(m_actionWidgetConnection);
}

// All children are parented to the bar, so Qt deletes them with it. The message label starts
// unwrapped and right-elided to match the default m_singleLine of true. The close button takes its
// size from m_closeButtonSize and its accessible name from the default dismiss text, because no
// custom name has been set yet.
void InfoBar::createChildren() {
    m_titleLabel = new textfields::Label(this);
    m_titleLabel->setObjectName(QStringLiteral("InfoBarTitleLabel"));
    m_titleLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_messageLabel = new textfields::Label(this);
    m_messageLabel->setObjectName(QStringLiteral("InfoBarMessageLabel"));
    m_messageLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_messageLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_messageLabel->setTextElideMode(Qt::ElideRight);
    m_messageLabel->setWordWrap(false);

    m_closeButton = new basicinput::Button(this);
    m_closeButton->setObjectName(QStringLiteral("InfoBarCloseButton"));
    m_closeButton->setFluentStyle(basicinput::Button::Subtle);
    m_closeButton->setFluentLayout(basicinput::Button::IconOnly);
    m_closeButton->setIconGlyph(QString(QChar(kCloseGlyph)), kCloseGlyphSize, iconFontFamilyName());
    m_closeButton->setFixedSize(m_closeButtonSize, m_closeButtonSize);
    m_closeButton->setAccessibleName(detail::dismissNotificationText());
    // onCloseClicked re-checks closability and the enabled state before closing.
    connect(m_closeButton, &QAbstractButton::clicked, this, &InfoBar::onCloseClicked);
}

// ----- setters

void InfoBar::setIsOpen(bool open) {
    // Unchanged values return early so no redundant relayout or signal happens; every setter below
    // does the same.
    if (open == m_isOpen) return;
    m_isOpen = open;
    setVisible(open);
    updateChildVisibility();
    updateGeometry();
    // layoutContent() does nothing while the bar is closed, so children are positioned only once
    // the bar is open again.
    if (open) layoutContent();
    update();
    detail::notifyInfoBarOpenChanged(this);
    emit isOpenChanged(open);
}

void InfoBar::setTitle(const QString& title) {
    if (title == m_title) return;
    m_title = title;
    // applyTextStyle() pushes the text into the labels; relayout follows because in single-line
    // mode the title width decides where the message starts.
    applyTextStyle();
    relayout();
    detail::notifyInfoBarTextChanged(this);
    emit titleChanged(title);
}

void InfoBar::setMessage(const QString& message) {
    if (message == m_message) return;
    m_message = message;
    applyTextStyle();
    relayout();
    detail::notifyInfoBarTextChanged(this);
    emit messageChanged(message);
}

void InfoBar::setSeverity(InfoBarSeverity severity) {
    if (severity == m_severity) return;
    // Severity changes only the background colour, the badge colour and the glyph, so a repaint is
    // enough and no layout is needed.
    m_severity = severity;
    refreshColors();
    update();
    detail::notifyInfoBarSeverityChanged(this);
    emit severityChanged(severity);
}

void InfoBar::setIsClosable(bool closable) {
    if (closable == m_isClosable) return;
    // Closability changes three things: the close button's visibility, its enabled state, and the
    // text area width, because textRight() reserves room for the button only when the bar is
    // closable.
    m_isClosable = closable;
    updateChildVisibility();
    updateCloseButtonEnabled();
    relayout();
    detail::notifyInfoBarClosableChanged(this);
    emit isClosableChanged(closable);
}

void InfoBar::setIsIconVisible(bool visible) {
    if (visible == m_isIconVisible) return;
    // An icon shifts textLeft() by the icon size plus the spacing, so the text must be laid out
    // again.
    m_isIconVisible = visible;
    updateChildVisibility();
    relayout();
    update();
    emit isIconVisibleChanged(visible);
}

void InfoBar::setSingleLine(bool singleLine) {
    if (singleLine == m_singleLine) return;
    m_singleLine = singleLine;
    // applyTextStyle() also switches the elide mode between ElideRight (single-line) and ElideNone
    // (multi-line).
    m_messageLabel->setWordWrap(!singleLine);
    applyTextStyle();
    relayout();
    emit singleLineChanged(singleLine);
}

// Generates int setters that ignore values below 1 as well as unchanged values; for example,
// setPreferredWidth(0) keeps the old width and emits nothing.
#define FLUENT_INFOBAR_POSITIVE_SETTER(setter, member, signal) \
    void InfoBar::setter(int value) {                          \
        if (value < 1 || value == member) return;              \
        member = value;                                        \
        relayout();                                            \
        emit signal(value);                                    \
    }

// These four values only feed sizeHint(); relayout() calls updateGeometry() so that a parent
// layout asks for the hint again.
FLUENT_INFOBAR_POSITIVE_SETTER(setPreferredWidth, m_preferredWidth, preferredWidthChanged)
FLUENT_INFOBAR_POSITIVE_SETTER(setSingleLineHeight, m_singleLineHeight, singleLineHeightChanged)
FLUENT_INFOBAR_POSITIVE_SETTER(setMultiLineMinHeight, m_multiLineMinHeight, multiLineMinHeightChanged)
FLUENT_INFOBAR_POSITIVE_SETTER(setMultiLineActionMinHeight, m_multiLineActionMinHeight, multiLineActionMinHeightChanged)
#undef FLUENT_INFOBAR_POSITIVE_SETTER

void InfoBar::setCloseButtonSize(int size) {
    if (size < 1 || size == m_closeButtonSize) return;
    m_closeButtonSize = size;
    // layoutContent() also calls setGeometry() with m_closeButtonSize, but the button's fixed size
    // has to be kept in step as well.
    m_closeButton->setFixedSize(size, size);
    relayout();
    emit closeButtonSizeChanged(size);
}

void InfoBar::setSeverityIconSize(int size) {
    // The icon size moves textLeft() and resizes the badge circle, so the bar needs both a
    // relayout and a repaint.
    if (size < 1 || size == m_severityIconSize) return;
    m_severityIconSize = size;
    relayout();
    update();
    emit severityIconSizeChanged(size);
}

void InfoBar::setSeverityIconGlyphSize(int size) {
    // Only the painted glyph uses this size, so a repaint is enough.
    if (size < 1 || size == m_severityIconGlyphSize) return;
    m_severityIconGlyphSize = size;
    update();
    emit severityIconGlyphSizeChanged(size);
}

void InfoBar::setIconTextSpacing(int spacing) {
    // Negative values are clamped to 0 and the signal carries the clamped value; for example, -5
    // is stored and emitted as 0 unless the spacing is already 0. The spacing, radius and inset
    // setters below clamp the same way.
    const int v = std::max(0, spacing);
    if (v == m_iconTextSpacing) return;
    m_iconTextSpacing = v;
    relayout();
    emit iconTextSpacingChanged(v);
}

void InfoBar::setTitleMessageSpacing(int spacing) {
    const int v = std::max(0, spacing);
    if (v == m_titleMessageSpacing) return;
    m_titleMessageSpacing = v;
    relayout();
    emit titleMessageSpacingChanged(v);
}

void InfoBar::setCornerRadius(int radius) {
    const int v = std::max(0, radius);
    if (v == m_cornerRadius) return;
    m_cornerRadius = v;
    update();
    emit cornerRadiusChanged(v);
}

void InfoBar::setSeverityIconBackgroundInset(int inset) {
    // The inset shrinks the badge circle on every side. With a 16-pixel icon, an inset of 8 or
    // more leaves an empty circle, and paintEvent then skips the glyph.
    const int v = std::max(0, inset);
    if (v == m_severityIconBackgroundInset) return;
    m_severityIconBackgroundInset = v;
    update();
    emit severityIconBackgroundInsetChanged(v);
}

void InfoBar::setTitleFontRole(Typography::FontRole role) {
    // The font role changes the label font as well as every width and height measured for layout.
    if (role == m_titleFontRole) return;
    m_titleFontRole = role;
    applyTextStyle();
    relayout();
    emit titleFontRoleChanged(role);
}

void InfoBar::setMessageFontRole(Typography::FontRole role) {
    if (role == m_messageFontRole) return;
    m_messageFontRole = role;
    applyTextStyle();
    relayout();
    emit messageFontRoleChanged(role);
}

// Glyph setters accept any string; an empty glyph leaves the badge circle drawn without a glyph.
#define FLUENT_INFOBAR_GLYPH_SETTER(setter, member, signal) \
    void InfoBar::setter(const QString& glyph) {            \
        if (glyph == member) return;                        \
        member = glyph;                                     \
        update();                                           \
        emit signal(glyph);                                 \
    }

FLUENT_INFOBAR_GLYPH_SETTER(setInformationalIconGlyph, m_informationalIconGlyph, informationalIconGlyphChanged)
FLUENT_INFOBAR_GLYPH_SETTER(setSuccessIconGlyph, m_successIconGlyph, successIconGlyphChanged)
FLUENT_INFOBAR_GLYPH_SETTER(setWarningIconGlyph, m_warningIconGlyph, warningIconGlyphChanged)
FLUENT_INFOBAR_GLYPH_SETTER(setErrorIconGlyph, m_errorIconGlyph, errorIconGlyphChanged)
#undef FLUENT_INFOBAR_GLYPH_SETTER

void InfoBar::setContentMargins(const QMargins& margins) {
    if (margins == m_contentMargins) return;
    m_contentMargins = margins;
    // The margins move the children, and the badge position is read from the left and top margins,
    // so the bar needs both a relayout and a repaint.
    relayout();
    update();
    emit contentMarginsChanged(margins);
}

void InfoBar::setCloseButtonAccessibleName(const QString& name) {
    if (name == m_closeButtonAccessibleName) return;
    m_closeButtonAccessibleName = name;
    // An empty name puts back the default dismiss text on the button, while the property keeps
    // returning the empty string.
    m_closeButton->setAccessibleName(name.isEmpty() ? detail::dismissNotificationText() : name);
    emit closeButtonAccessibleNameChanged(name);
}

void InfoBar::setActionWidget(QWidget* widget) {
    if (widget == m_actionWidget) return;
    // Cutting the old destroyed() connection first means that deleting the released widget later
    // cannot clear m_actionWidget after it points to the new widget.
    disconnect(m_actionWidgetConnection);
    if (QWidget* old = m_actionWidget) {
        old->hide();
        old->setParent(nullptr);
    }
    m_actionWidget = widget;
    if (widget) {
        widget->setParent(this);
        if (widget->objectName().isEmpty()) widget->setObjectName(QStringLiteral("InfoBarActionWidget"));
        // This connection lets the bar drop the widget and lay itself out again when the
        // application deletes it.
        m_actionWidgetConnection = connect(widget, &QObject::destroyed, this, &InfoBar::onActionWidgetDestroyed);
    }
    updateChildVisibility();
    relayout();
    detail::notifyInfoBarActionWidgetChanged(this);
    emit actionWidgetChanged(widget);
}

void InfoBar::onActionWidgetDestroyed() {
    // The QPointer is already null at this point; the assignment keeps the state explicit before
    // the bar relayouts and emits nullptr.
    m_actionWidget = nullptr;
    updateChildVisibility();
    relayout();
    detail::notifyInfoBarActionWidgetChanged(this);
    emit actionWidgetChanged(nullptr);
}

// ----- closing

void InfoBar::onCloseClicked() {
    if (!m_isClosable || !isEnabled()) return;
    // A slot connected to isOpenChanged may delete the bar. closed() is emitted only if the bar
    // still exists and is still closed, so a handler that reopens the bar suppresses closed(). A
    // click on a bar that is already closed emits closed() without isOpenChanged.
    QPointer<InfoBar> guard(this);
    if (m_isOpen) {
        m_isOpen = false;
        hide();
        updateChildVisibility();
        updateGeometry();
        update();
        detail::notifyInfoBarOpenChanged(this);
        emit isOpenChanged(false);
    }
    if (guard && !guard->m_isOpen) emit guard->closed();
}

// ----- colours, text and children

void InfoBar::refreshColors() {
    const ThemeColors& colors = themeColors();
    // Informational, and any value outside the named cases, falls to the default branch and gets
    // the info background.
    switch (m_severity) {
        case InfoBarSeverity::Success:
            m_backgroundColor = colors.systemSuccessBg;
            break;
        case InfoBarSeverity::Warning:
            m_backgroundColor = colors.systemCautionBg;
            break;
        case InfoBarSeverity::Error:
            m_backgroundColor = colors.systemCriticalBg;
            break;
        default:
            m_backgroundColor = colors.systemInfoBg;
            break;
    }
    m_borderColor = detail::withMinimumAlpha(colors.strokeCard, 15);
    m_textColor = colors.textPrimary;
    m_disabledTextColor = colors.textDisabled;
    // m_disabledIconColor fills the badge while the bar is disabled; m_glyphColor draws the glyph
    // on an enabled badge.
    m_disabledIconColor = colors.accentDisabled;
    m_glyphColor = colors.textOnAccent;
}

void InfoBar::applyTextStyle() {
    // Returns early while the labels don't exist yet.
    if (!m_titleLabel || !m_messageLabel) return;
    m_titleLabel->setFont(roleFont(*this, m_titleFontRole));
    m_messageLabel->setFont(roleFont(*this, m_messageFontRole));
    // The colour is written into the style sheet as explicit rgba so its alpha is kept; for
    // example, (0, 0, 0, 228) becomes "color: rgba(0, 0, 0, 228)". The transparent background lets
    // the painted bar show through the labels.
    const QColor c = isEnabled() ? m_textColor : m_disabledTextColor;
    const QString sheet = QStringLiteral("color: rgba(%1, %2, %3, %4); background: transparent;")
                              .arg(c.red())
                              .arg(c.green())
                              .arg(c.blue())
                              .arg(c.alpha());
    m_titleLabel->setStyleSheet(sheet);
    m_messageLabel->setStyleSheet(sheet);
    m_titleLabel->setText(m_title);
    // Single-line text is elided on the right; multi-line text wraps without eliding.
    m_messageLabel->setTextElideMode(m_singleLine ? Qt::ElideRight : Qt::ElideNone);
    m_messageLabel->setText(m_message);
    m_messageLabel->setWordWrap(!m_singleLine);
}

void InfoBar::updateChildVisibility() {
    // All children follow m_isOpen; the close button also needs m_isClosable to be shown.
    m_titleLabel->setVisible(m_isOpen);
    m_messageLabel->setVisible(m_isOpen);
    if (m_actionWidget) m_actionWidget->setVisible(m_isOpen);
    m_closeButton->setVisible(m_isOpen && m_isClosable);
}

void InfoBar::updateCloseButtonEnabled() {
    // The close button is clickable only when the bar is enabled and closable.
    m_closeButton->setEnabled(isEnabled() && m_isClosable);
    m_closeButton->update();
}

void InfoBar::relayout() {
    // updateGeometry() tells the parent that the size hint changed; layoutContent() places the
    // children at once using the current size.
    updateGeometry();
    layoutContent();
}

// ----- geometry

int InfoBar::closeButtonX() const {
    // Right-aligns the button inside the right margin and clamps at 0 for narrow bars; with the
    // defaults and a width of 600: 600 - 15 - 32 = 553.
    return std::max(width() - m_contentMargins.right() - m_closeButtonSize, 0);
}

int InfoBar::textRight() const {
    // With a width of 600 and the default margin, a closable bar gives 600 - 15 - 32 - 12 = 541,
    // and a non-closable one gives 585.
    const int right = width() - m_contentMargins.right();
    return m_isClosable ? std::max(right - m_closeButtonSize - kCloseGap, 0) : std::max(right, 0);
}

int InfoBar::textLeft() const {
    // With the icon shown and the defaults: 15 + 13 + 16 = 44; with the icon hidden, it is the
    // left margin alone.
    return m_contentMargins.left() + (m_isIconVisible ? m_iconTextSpacing + m_severityIconSize : 0);
}

int InfoBar::messageHeight(int width) const {
    // An empty message takes no height, and single-line mode always takes one row. Multi-line mode
    // measures the word-wrapped text inside a box 10000 pixels tall, clamps the width to at least
    // 1 and never returns less than kLineHeight.
    if (m_message.isEmpty()) return 0;
    if (m_singleLine) return kLineHeight;
    const QFontMetrics metrics(roleFont(*this, m_messageFontRole));
    const QRect bounds = metrics.boundingRect(QRect(0, 0, std::max(width, 1), 10000), Qt::TextWordWrap, m_message);
    return std::max(bounds.height(), kLineHeight);
}

void InfoBar::layoutContent() {
    const int w = width(), h = height();
    // Nothing is placed while the bar is closed or before it has a size.
    if (!m_isOpen || w <= 0 || h <= 0) return;
    const int t = m_contentMargins.top();
    const int s = m_closeButtonSize;
    // In single-line mode the button is centred vertically; with h 50 and s 32, y = 9. In
    // multi-line mode the button is centred on the first row, which is max(16, 20) = 20 tall: 13 -
    // (32 - 20) / 2 = 7, clamped at 0.
    const int closeY =
        m_singleLine ? (h - s) / 2 : std::max(t - (s - std::max(m_severityIconSize, kLineHeight)) / 2, 0);
    m_closeButton->setGeometry(closeButtonX(), closeY, s, s);

    const int x0 = textLeft();
    // With the defaults at a width of 600: 541 - 44 = 497.
    const int available = std::max(textRight() - x0, 0);
    // Multi-line mode stacks the title, the message and then the action widget after kActionGap.
    // The action widget's width is capped at the available width and its height is at least
    // kLineHeight.
    if (!m_singleLine) {
        m_titleLabel->setGeometry(x0, t, available, kLineHeight);
        // Elide and wrap are reset on every layout, because single-line mode may have left the
        // label eliding.
        m_messageLabel->setTextElideMode(Qt::ElideNone);
        m_messageLabel->setText(m_message);
        m_messageLabel->setWordWrap(true);
        // The message is measured at the same width the label receives, so the wrapped text fits
        // its height.
        const int mh = messageHeight(available);
        m_messageLabel->setGeometry(x0, t + kLineHeight, available, mh);
        if (m_actionWidget) {
            const QSize hint = m_actionWidget->sizeHint();
            m_actionWidget->setGeometry(x0, t + kLineHeight + mh + kActionGap, std::min(hint.width(), available),
                                        std::max(hint.height(), kLineHeight));
        }
        return;
    }

    // The row is centred vertically; with a height of 50: (50 - 20) / 2 = 15.
    const int y = (h - kLineHeight) / 2;
    // The title takes only its measured text width, capped at the available width; an empty title
    // takes none.
    const int titleWidth =
        m_title.isEmpty()
            ? 0
            : std::min(QFontMetrics(roleFont(*this, m_titleFontRole)).horizontalAdvance(m_title), available);
    m_titleLabel->setGeometry(x0, y, titleWidth, kLineHeight);
    int x = x0 + titleWidth;
    // The spacing is added only when both a title and a message are shown.
    if (titleWidth > 0 && !m_message.isEmpty()) x += m_titleMessageSpacing;
    int right = textRight();
    // The action widget is aligned to textRight() and the message ends kActionMessageGap before
    // it. For example, with textRight 541 and a hint width of 80, ax = 461 and the message ends at
    // 453. When the hint is wider than the space left, ax stays at x and the widget keeps its full
    // hint width.
    if (m_actionWidget) {
        const QSize hint = m_actionWidget->sizeHint();
        // A hint of zero width leaves the widget where it is and gives the message the full width.
        if (hint.width() > 0) {
            const int f = std::max(hint.height(), kLineHeight);
            const int ax = std::max(x, textRight() - hint.width());
            m_actionWidget->setGeometry(ax, (h - f) / 2, hint.width(), f);
            right = ax - kActionMessageGap;
        }
    }
    m_messageLabel->setGeometry(x, y, std::max(right - x, 0), kLineHeight);
    m_messageLabel->setText(m_message);
}

QSize InfoBar::sizeHint() const {
    // A closed bar asks for no space. Single-line mode uses a fixed hint; multi-line mode builds
    // its height from the message wrapped at the preferred width.
    if (!m_isOpen) return {0, 0};
    if (m_singleLine) return {m_preferredWidth, m_singleLineHeight};
    const QMargins& m = m_contentMargins;
    const int iconPart = m_isIconVisible ? m_severityIconSize + m_iconTextSpacing : 0;
    const int closePart = m_isClosable ? m_closeButtonSize + kCloseGap : 0;
    // The same reservations as textLeft() and textRight() are subtracted, so the message is
    // measured at the text width a bar of m_preferredWidth would get.
    const int mh = messageHeight(std::max(m_preferredWidth - m.left() - m.right() - iconPart - closePart, 1));
    int height = m.top() + kLineHeight + mh + m.bottom();
    if (m_actionWidget) height += kActionGap + std::max(m_actionWidget->sizeHint().height(), 0);
    // One wrapped line gives 13 + 20 + 20 + 15 = 68, which is raised to 110. With an action widget
    // 32 tall, 68 + 12 + 32 = 112 is raised to 158.
    height = std::max(height, m_actionWidget ? m_multiLineActionMinHeight : m_multiLineMinHeight);
    return {m_preferredWidth, height};
}

QSize InfoBar::minimumSizeHint() const {
    if (!m_isOpen) return {0, 0};
    // The minimum width is capped at 240, and the minimum height is the single-line height even in
    // multi-line mode.
    return {std::min(m_preferredWidth, 240), m_singleLineHeight};
}

// ----- painting and events

QString InfoBar::severityGlyph() const {
    // Informational, and any value outside the named cases, uses the informational glyph.
    switch (m_severity) {
        case InfoBarSeverity::Success:
            return m_successIconGlyph;
        case InfoBarSeverity::Warning:
            return m_warningIconGlyph;
        case InfoBarSeverity::Error:
            return m_errorIconGlyph;
        default:
            return m_informationalIconGlyph;
    }
}

QRectF InfoBar::badgeCircleForTesting() const {
    if (!m_isIconVisible) return {};
    // The badge is a square of the icon size at the left margin, centred in a row of height max(s,
    // 20). With s = 16 the offset is 2, giving y = 17 in single-line mode at a height of 50 and y
    // = 15 in multi-line mode. The inset of 1 then shrinks the square to 14 by 14.
    const int s = m_severityIconSize, c = std::max(s, kLineHeight);
    const int y = (c - s) / 2 + (m_singleLine ? (height() - c) / 2 : m_contentMargins.top());
    const double inset = m_severityIconBackgroundInset;
    return QRectF(m_contentMargins.left(), y, s, s).adjusted(inset, inset, -inset, -inset);
}

QColor InfoBar::badgeColorForTesting() const {
    // The disabled colour overrides every severity; Informational, and any other value, uses the
    // accent colour.
    if (!isEnabled()) return m_disabledIconColor;
    const ThemeColors& colors = themeColors();
    switch (m_severity) {
        case InfoBarSeverity::Success:
            return colors.systemSuccess;
        case InfoBarSeverity::Warning:
            return colors.systemCaution;
        case InfoBarSeverity::Error:
            return colors.systemCritical;
        default:
            return colors.accentDefault;
    }
}

void InfoBar::paintEvent(QPaintEvent*) {
    if (!m_isOpen) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_borderColor, 1.0));
    painter.setBrush(m_backgroundColor);
    // The rect is shrunk by one pixel on the right and bottom so the 1-pixel antialiased border
    // stays inside the widget.
    painter.drawRoundedRect(QRectF(rect().adjusted(0, 0, -1, -1)), m_cornerRadius, m_cornerRadius);
    if (!m_isIconVisible) return;
    // paintEvent uses the same helpers the tests call, so the tested geometry and colour are
    // exactly what gets drawn.
    const QRectF circle = badgeCircleForTesting();
    painter.setPen(Qt::NoPen);
    painter.setBrush(badgeColorForTesting());
    painter.drawEllipse(circle);
    const QString glyph = severityGlyph();
    // The glyph is skipped when the string is empty or the inset has collapsed the circle.
    if (glyph.isEmpty() || circle.isEmpty()) return;
    painter.setPen(isEnabled() ? m_glyphColor : m_disabledTextColor);
    painter.setBrush(Qt::NoBrush);
    drawIconGlyph(&painter, circle, glyph, m_severityIconGlyphSize, Qt::AlignCenter);
}

void InfoBar::resizeEvent(QResizeEvent* event) {
    // The base handler runs first, then the children are repositioned for the new size.
    QWidget::resizeEvent(event);
    layoutContent();
}

void InfoBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Only enabled-state changes matter here: they switch the text colour, the close button's
    // enabled state and the badge and glyph colours.
    if (event->type() != QEvent::EnabledChange) return;
    applyTextStyle();
    updateCloseButtonEnabled();
    update();
    detail::notifyInfoBarEnabledChanged(this);
}

void InfoBar::onThemeChanged() {
    // refreshColors() must come before applyTextStyle(), which reads the cached text colour.
    refreshColors();
    applyTextStyle();
    updateCloseButtonEnabled();
    if (m_actionWidget) m_actionWidget->update();
    update();
}

}  // namespace fluent::status_info
