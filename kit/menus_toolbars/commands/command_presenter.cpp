/*
 * Presents one QAction either as a bar button or as a full-width menu row, mirroring its label,
 * icon, enabled, checkable and checked state, tool tips and shortcut. refreshFromAction copies
 * that state onto the button and its command properties. It runs on construction, on each
 * QAction::changed and when the label collapse changes. A bar button leaves painting to Button,
 * while a menu row paints its own background, check mark, icon, elided label and shortcut,
 * mirrored for right-to-left. A click hands the action to the activate callback.
 */
#include "kit/menus_toolbars/commands/command_presenter.h"

#include <QAction>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "kit/core/icon_font.h"
#include "kit/core/painting.h"
#include "kit/menus_toolbars/command_accessible.h"
#include "kit/menus_toolbars/command_action_model.h"

namespace fluent::menus_toolbars::detail {

namespace {

constexpr int kCommandHeight = 40;
constexpr int kMenuRowMinWidth = 180;
constexpr int kMenuRowMinimumHintWidth = 120;
constexpr int kRowPadding = 12;
constexpr int kGlyphBox = 16;
constexpr int kIconBoxOffset = 20;
constexpr int kLabelOffset = 44;
constexpr int kShortcutGap = 8;
const QChar kCheckMarkGlyph(0xE73E);

// QAction makes a tool tip up from its text when none was set; only one set on
// purpose counts as the command's tool tip.
QString ownToolTip(const QAction* action) {
    // Rebuilds the generated form: drops each "...", removes ampersands, trims. The character
    // after a removed ampersand is skipped, so "&&" keeps one. Example: text "&Save..." gives
    // "Save", and a tool tip of "Save" then yields an empty string.
    QString generated = action->text();
    generated.remove(QStringLiteral("..."));
    for (qsizetype i = 0; i < generated.size(); ++i)
        if (generated.at(i) == QLatin1Char('&')) generated.remove(i, 1);
    const QString tip = action->toolTip();
    return tip == generated.trimmed() ? QString() : tip;
}

}  // namespace

// Prefers the shortcut in native text. Otherwise it takes what follows the first tab in the text,
// trimmed. Example: "Open\tCtrl+O" with no shortcut gives "Ctrl+O". A null action, or neither
// source, gives an empty string.
QString commandShortcutText(const QAction* action) {
    if (!action) return {};
    const QString native = action->shortcut().toString(QKeySequence::NativeText);
    if (!native.isEmpty()) return native;
    const QString text = action->text();
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    return tab >= 0 ? text.mid(tab + 1).trimmed() : QString();
}

CommandPresenter::CommandPresenter(QAction* action, Presentation presentation, std::function<void(QAction*)> activate,
                                   QWidget* parent)
    : Button(parent), m_action(action), m_presentation(presentation), m_activate(std::move(activate)) {
    setFluentStyle(Subtle);
    setFocusVisual(true);
    // Presenters never enter the Tab chain: their surface moves the focus itself.
    setFocusPolicy(Qt::ClickFocus);
    setMinimumHeight(kCommandHeight);
    setAutoDefault(false);
    setDefault(false);
    setCommandAccessibleRole(
        this, int(presentation == MenuRow ? CommandAccessibleRole::MenuRow : CommandAccessibleRole::BarButton));
    if (action) {
        connect(action, &QAction::changed, this, &CommandPresenter::refreshFromAction);
        // After the action is destroyed the presenter lives on without it. Refresh and menu-row
        // painting stop, and clicks call nothing.
        connect(action, &QObject::destroyed, this, [this] {
            m_action = nullptr;
            setProperty(kCommandActionProperty, QVariant());
        });
    }
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A copy: the callback may delete this presenter.
        const std::function<void(QAction*)> callback = m_activate;
        if (callback && m_action) callback(m_action);
    });
    refreshFromAction();
}

CommandPresenter::~CommandPresenter() = default;

void CommandPresenter::refreshFromAction() {
    QAction* a = m_action;
    if (!a) return;
    const QString text = normalizeCommandLabel(a->text());
    const QString iconText = normalizeCommandLabel(a->iconText());
    // Bar buttons prefer iconText and menu rows prefer text, each falling back to the other when
    // empty.
    if (m_presentation == BarButton)
        m_label = iconText.isEmpty() ? text : iconText;
    else
        m_label = text.isEmpty() ? iconText : text;
    m_shortcutText = commandShortcutText(a);
    m_icon = a->icon();
    setEnabled(a->isEnabled());
    setCheckable(a->isCheckable());
    setChecked(a->isChecked());

    const QString ownTip = ownToolTip(a);
    QString tip = ownTip;
    // A bar button showing only its icon uses its label as tool tip when the action has no tip of
    // its own.
    if (tip.isEmpty() && m_presentation == BarButton && m_labelCollapsed && !m_icon.isNull()) tip = m_label;
    setToolTip(tip);
    setStatusTip(a->statusTip());
    setAccessibleName(m_label);
    setAccessibleDescription(ownTip.isEmpty() ? a->statusTip() : ownTip);
    setProperty(kCommandActionProperty, QVariant::fromValue(a));
    setProperty(kCommandTextProperty, m_label);
    setProperty(kCommandShortcutProperty, m_shortcutText);

    // A menu row clears Button's text and icon because paintMenuRow draws them itself.
    if (m_presentation == MenuRow) {
        setText(QString());
        setIcon(QIcon());
        setFluentLayout(TextOnly);
    } else {
        // The label shows unless collapsed, and an icon-less button always shows text. The icon
        // goes on the leading side for either direction.
        const bool showText = !m_labelCollapsed || m_icon.isNull();
        setText(showText ? m_label : QString());
        setIcon(m_icon);
        setIconSize(QSize(20, 20));
        if (m_icon.isNull())
            setFluentLayout(TextOnly);
        else if (!showText)
            setFluentLayout(IconOnly);
        else
            setFluentLayout(layoutDirection() == Qt::RightToLeft ? IconAfter : IconBefore);
    }
    updateGeometry();
    update();
}

void CommandPresenter::setLabelCollapsed(bool collapsed) {
    // Same value: no refresh.
    if (m_labelCollapsed == collapsed) return;
    m_labelCollapsed = collapsed;
    refreshFromAction();
}

QSize CommandPresenter::sizeHint() const {
    if (m_presentation == MenuRow) {
        const QFontMetrics fm(font());
        // Menu row width is the label's advance plus 68 (12 padding per side and the 44 label
        // offset), or plus the shortcut's advance and 76 with the 8 gap. The result is at least
        // 180. Example: label 100, shortcut 40 gives 216.
        const int a = m_shortcutText.isEmpty() ? 68 : fm.horizontalAdvance(m_shortcutText) + 76;
        const int b = fm.horizontalAdvance(m_label);
        return QSize(std::max(a + b, kMenuRowMinWidth), kCommandHeight);
    }
    return QSize(std::max(Button::sizeHint().width(), kCommandHeight), kCommandHeight);
}

QSize CommandPresenter::minimumSizeHint() const {
    return m_presentation == MenuRow ? QSize(kMenuRowMinimumHintWidth, kCommandHeight)
                                     : QSize(kCommandHeight, kCommandHeight);
}

void CommandPresenter::onThemeChanged() {
    // Body typography is set before Button's handler, and the geometry is refreshed because the
    // size hints depend on the font.
    Button::setFont(typographyFont(typography(Typography::FontRole::Body)));
    Button::onThemeChanged();
    updateGeometry();
}

void CommandPresenter::paintEvent(QPaintEvent* event) {
    if (m_presentation == BarButton) {
        Button::paintEvent(event);
        return;
    }
    // A menu row shows its checked state by the check mark alone: its background
    // follows hover and press only, as a menu item's does.
    {
        const InteractionState state = basicinput::effectiveButtonState(this, interactionState());
        const basicinput::ButtonColors colors = basicinput::buttonColors(themeColors(), Subtle, false, state, false);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.fill);
        painter.drawPath(basicinput::buttonShapePath(QRectF(rect()), cornerRadii()));
        // No focus ring is drawn while disabled.
        if (state != Disabled) basicinput::paintButtonFocusRing(&painter, this, cornerRadii());
    }
    if (m_action) paintMenuRow();
}

void CommandPresenter::paintMenuRow() {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setFont(font());
    const ThemeColors& colors = themeColors();
    const QColor textColor = isEnabled() ? colors.textPrimary : colors.textDisabled;
    const QColor shortcutColor = isEnabled() ? colors.textSecondary : colors.textDisabled;

    // Boxes are laid out left-to-right inside 12 of padding: check at 0, icon at 20, and the label
    // from 44 to the shortcut less 8, or to the right edge. QStyle::visualRect then mirrors each
    // for right-to-left.
    const QRect r = rect().adjusted(kRowPadding, 0, -kRowPadding, 0);
    const int top = r.center().y() + 1 - kGlyphBox / 2;
    const QRect checkBox(r.left(), top, kGlyphBox, kGlyphBox);
    const QRect iconBox(r.left() + kIconBoxOffset, top, kGlyphBox, kGlyphBox);
    const QFontMetrics fm(font());
    QRect shortcutBox;
    int labelRight = r.right() + 1;
    if (!m_shortcutText.isEmpty()) {
        const int h = fm.horizontalAdvance(m_shortcutText);
        shortcutBox = QRect(r.right() + 1 - h, r.top(), h, r.height());
        labelRight = shortcutBox.left() - kShortcutGap;
    }
    const int labelLeft = r.left() + kLabelOffset;
    const QRect labelBox(labelLeft, r.top(), std::max(0, labelRight - labelLeft), r.height());

    const Qt::LayoutDirection dir = layoutDirection();
    const QRect area = rect();
    if (m_action->isCheckable() && m_action->isChecked()) {
        painter.setPen(textColor);
        drawIconGlyph(&painter, QStyle::visualRect(dir, area, checkBox), QString(kCheckMarkGlyph), 12, Qt::AlignCenter);
    }
    if (!m_icon.isNull()) {
        // The pixmap is taken at the device pixel ratio, at least 1, and centred by its logical
        // size.
        const qreal dpr = std::max<qreal>(1.0, painter.device()->devicePixelRatioF());
        const QPixmap pm = m_icon.pixmap(QSize(kGlyphBox, kGlyphBox), dpr, QIcon::Normal, QIcon::Off);
        const QRect box = QStyle::visualRect(dir, area, iconBox);
        const QSizeF logical = QSizeF(pm.size()) / pm.devicePixelRatio();
        painter.drawPixmap(
            QPointF(box.center().x() + 1 - logical.width() / 2.0, box.center().y() + 1 - logical.height() / 2.0), pm);
    }
    painter.setPen(textColor);
    // The label is elided on the right to fit its box, which shrinks to zero width when a long
    // shortcut takes the room.
    const QString elided = fm.elidedText(m_label, Qt::ElideRight, labelBox.width());
    painter.drawText(QStyle::visualRect(dir, area, labelBox),
                     int(QStyle::visualAlignment(dir, Qt::AlignLeft | Qt::AlignVCenter)) | Qt::TextSingleLine, elided);
    if (!m_shortcutText.isEmpty()) {
        painter.setPen(shortcutColor);
        painter.drawText(QStyle::visualRect(dir, area, shortcutBox), Qt::AlignCenter | Qt::TextSingleLine,
                         m_shortcutText);
    }
}

}  // namespace fluent::menus_toolbars::detail
