/*
 * Keeps the label's full text in m_text and gives QLabel only the elided form; elideText runs
 * again after every change of text, font, style, colour role, mode or size. The text colour comes
 * from the palette for role 0 and otherwise from a marked block inside the widget's style sheet,
 * which is swapped in place so it never piles up. When the text is shortened, hovering creates, on
 * first use, a tool tip with the full text placed above or below the label. A selectable label
 * replaces QLabel's menu with its own Copy and Select All.
 */
#include "kit/textfields/label.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QScreen>
#include <QTextDocument>

#include "kit/core/painting.h"
#include "kit/textfields/context_menu_presenter.h"
#include "kit/textfields/tool_tip.h"

namespace fluent::textfields {

namespace {

constexpr int kToolTipGap = 8;

// Roles 0 and 1 and any value not listed fall through to textPrimary; applyColor only calls this
// for non-zero roles.
QColor roleColor(const ThemeColors& colors, int role) {
    switch (role) {
        case 2:
            return colors.textSecondary;
        case 3:
            return colors.textTertiary;
        case 4:
            return colors.textDisabled;
        case 5:
            return colors.textOnAccent;
        case 6:
            return colors.textAccentPrimary;
        default:
            return colors.textPrimary;
    }
}

QString plainTextOf(const QString& text, Qt::TextFormat format) {
    // AutoText counts as rich only when Qt::mightBeRichText says so; rich text is parsed so tags
    // vanish, e.g. "<b>Hi</b>" gives "Hi" with length 2.
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setHtml(text);
        return document.toPlainText();
    }
    return text;
}

}  // namespace

Label::Label(const QString& text, QWidget* parent) : QLabel(parent), m_text(text) {
    setAttribute(Qt::WA_MouseTracking);
    if (!m_fontExplicit) applyFont();
    applyColor();
    // Once for the text, once more now that font and style sheet are final.
    elideText();
    elideText();
}

Label::Label(QWidget* parent) : Label(QString(), parent) {}

Label::~Label() {
    if (m_elideToolTip) {
        // Animation is turned off first so the tip is hidden straight away while the label is
        // being destroyed.
        m_elideToolTip->setAnimationEnabled(false);
        m_elideToolTip->hide();
    }
}

void Label::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    elideText();
}

void Label::setFluentTypography(Typography::FontRole role) {
    // The same role is a no-op only while the type ramp already drives the font; after setFont it
    // still clears m_fontExplicit and reapplies the role font.
    if (role == m_fluentTypography && !m_fontExplicit) return;
    m_fluentTypography = role;
    m_fontExplicit = false;
    applyFont();
    emit typographyChanged();
}

void Label::setFont(const QFont& font) {
    // The flag is set first so later theme changes skip applyFont and keep this font.
    m_fontExplicit = true;
    QWidget::setFont(font);
    elideText();
}

void Label::setTextColorRole(int role) {
    if (role == m_textColorRole) return;
    m_textColorRole = role;
    applyColor();
    elideText();
}

void Label::setTextElideMode(Qt::TextElideMode mode) {
    if (mode == m_textElideMode) return;
    m_textElideMode = mode;
    elideText();
    emit textElideModeChanged(mode);
}

void Label::onThemeChanged() {
    if (!m_fontExplicit) applyFont();
    applyColor();
    elideText();
}

// Removes every block from the begin marker through the end marker, along with one newline right
// before it; with B and E as the markers, "a\nBxEb" becomes "ab". A begin with no end cuts
// everything from there on.
QString Label::withoutColorBlock(const QString& styleSheet) {
    const QString begin = QString::fromLatin1(kLabelTextColorBegin);
    const QString end = QString::fromLatin1(kLabelTextColorEnd);
    QString result = styleSheet;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = result.indexOf(begin, from, Qt::CaseSensitive);
        if (at < 0) break;
        const qsizetype start = (at > 0 && result.at(at - 1) == QLatin1Char('\n')) ? at - 1 : at;
        const qsizetype close = result.indexOf(end, at, Qt::CaseSensitive);
        if (close < 0) {
            result.truncate(start);
            break;
        }
        result.remove(start, close + end.size() - start);
        // The search resumes at `start` because the text after the removed block has moved down to
        // that point.
        from = start;
    }
    return result;
}

QString Label::withColorBlock(const QString& styleSheet, const QColor& color) {
    // Any old block is stripped first, so repeated calls leave exactly one block, on its own line
    // after the rest of the sheet.
    const QString base = withoutColorBlock(styleSheet);
    const QString rgba =
        QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
    const QString rule = QStringLiteral("\ncolor: %1; background: transparent;\n").arg(rgba);
    const QString block = QString::fromLatin1(kLabelTextColorBegin) + rule + QString::fromLatin1(kLabelTextColorEnd);
    return base.isEmpty() ? block : base + QLatin1Char('\n') + block;
}

void Label::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // The tool tip appears only when the shown text is shorter than the full text.
    if (!m_elided || m_text.isEmpty()) return;
    if (!m_elideToolTip) {
        m_elideToolTip = new status_info::ToolTip(this);
        m_elideToolTip->setObjectName(QStringLiteral("LabelElideToolTip"));
    }
    m_elideToolTip->setText(m_text);
    positionToolTip();
    m_elideToolTip->show();
    m_elideToolTip->raise();
}

void Label::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (m_elideToolTip) m_elideToolTip->hide();
}

void Label::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    elideText();
}

void Label::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A new font or style sheet changes the text metrics or the contents width, so the elided form
    // is worked out again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) elideText();
}

void Label::contextMenuEvent(QContextMenuEvent* event) {
    if (!event) return;
    // When the text is not selectable, QLabel's own handling applies and no kit menu is built.
    if (!(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard))) {
        QLabel::contextMenuEvent(event);
        return;
    }
    auto* menu = new QMenu(this);
    QAction* copy = menu->addAction(QCoreApplication::translate("QLineEdit", "&Copy"));
    copy->setShortcuts(QKeySequence::keyBindings(QKeySequence::Copy));
    copy->setEnabled(hasSelectedText());
    // The guard lets the Copy handler do nothing if the label is destroyed before the action
    // fires.
    QPointer<Label> self(this);
    connect(copy, &QAction::triggered, this, [self] {
        if (!self || !self->hasSelectedText()) return;
        QString selected = self->selectedText();
        // Unicode paragraph and line separators in the selection become plain newlines on the
        // clipboard.
        selected.replace(QChar(0x2029), QLatin1Char('\n'));
        selected.replace(QChar(0x2028), QLatin1Char('\n'));
        QGuiApplication::clipboard()->setText(selected, QClipboard::Clipboard);
    });
    // Selection offsets count in what the label shows.
    const QString plain = plainTextOf(QLabel::text(), textFormat());
    QAction* selectAll = menu->addAction(QCoreApplication::translate("QLineEdit", "Select All"));
    selectAll->setShortcuts(QKeySequence::keyBindings(QKeySequence::SelectAll));
    selectAll->setEnabled(!plain.isEmpty());
    // The length is fixed when the menu opens; Select All selects that many characters from 0.
    const int length = int(plain.size());
    connect(selectAll, &QAction::triggered, this, [self, length] {
        if (self) self->setSelection(0, length);
    });
    detail::presentContextMenu(menu, event->globalPos(), QStringLiteral("FluentLabel.ContextMenu"), this);
    event->accept();
}

void Label::applyFont() {
    const QFont roleFont = typographyFont(typography(m_fluentTypography));
    // The comparison skips setting an equal font, which would only re-elide and send another font
    // change for nothing.
    if (font() != roleFont) QWidget::setFont(roleFont);
    elideText();
}

void Label::applyColor() {
    const ThemeColors& colors = themeColors();
    // Roles 1 to 6 carry their colour in the style sheet, which is rewritten only when the block
    // actually changes.
    if (m_textColorRole != 0) {
        const QString sheet = withColorBlock(styleSheet(), roleColor(colors, m_textColorRole));
        if (sheet != styleSheet()) setStyleSheet(sheet);
        return;
    }
    // Role 0 drops any leftover colour block and uses the palette's WindowText in every colour
    // group.
    const QString without = withoutColorBlock(styleSheet());
    if (without != styleSheet()) setStyleSheet(without);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::WindowText, colors.textPrimary);
    setPalette(pal);
}

void Label::elideText() {
    QString shown = m_text;
    if (m_textElideMode != Qt::ElideNone && !m_text.isEmpty()) {
        // Before layout the contents width can be below 1, so the widget width is used instead;
        // qMax keeps the width from going negative.
        int w = contentsRect().width();
        if (w < 1) w = width();
        w = qMax(0, w);
        shown = QFontMetrics(font()).elidedText(m_text, m_textElideMode, w);
        m_elided = shown != m_text;
    } else {
        m_elided = false;
    }
    if (QLabel::text() != shown) QLabel::setText(shown);
    // Screen readers read the full text, not the shortened one; a name given from outside stays.
    const QString name = m_elided ? m_text : QString();
    // The accessible name is replaced only when it is empty or still the one this label set last,
    // so a name given from outside, e.g. "Status", is kept.
    if (name != m_spokenName && (accessibleName().isEmpty() || accessibleName() == m_spokenName)) {
        m_spokenName = name;
        setAccessibleName(name);
    }
    if (m_elideToolTip) {
        m_elideToolTip->setText(m_text);
        // A tip that no longer has anything to reveal is hidden; a visible one is placed again
        // because the label's width has changed.
        if (!m_elided)
            m_elideToolTip->hide();
        else if (m_elideToolTip->isVisible())
            positionToolTip();
    }
}

void Label::positionToolTip() {
    QWidget* tip = m_elideToolTip;
    if (!tip) return;
    tip->adjustSize();
    const QSize s = tip->sizeHint().expandedTo(tip->size());
    const QPoint g = mapToGlobal(QPoint(0, 0));
    // The tip is centred 8 px above the label: a 100 px wide label at global (200, 300) with a 60
    // x 24 tip gives x = 220, y = 268.
    int x = g.x() + (width() - s.width()) / 2;
    int y = g.y() - s.height() - kToolTipGap;
    QScreen* screen = QGuiApplication::screenAt(mapToGlobal(rect().center()));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect a = screen->availableGeometry();
        // If the tip would cross the screen top, it goes 8 px below the label; it is then clamped
        // into the available area, with right() + 1 and bottom() + 1 because QRect edges are
        // inclusive.
        if (y < a.top()) y = g.y() + height() + kToolTipGap;
        x = qMax(a.left(), qMin(x, a.right() + 1 - s.width()));
        y = qMax(a.top(), qMin(y, a.bottom() + 1 - s.height()));
    }
    tip->move(x, y);
}

}  // namespace fluent::textfields
