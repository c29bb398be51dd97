/*
 * Implements the self-sizing multi-line field. TextEdit paints the kit frame and hosts an
 * InnerTextEdit that holds the document; the inner editor's own scroll bars are off, and a kit
 * ScrollBar stays in two-way sync with its vertical bar. Text changes, layout-size changes and
 * width changes all go through scheduleHeightUpdate, which defers updateHeight to the event loop.
 * updateHeight counts laid-out lines, clamps them to the visible-line limits and sets a fixed
 * height, either at once or through a TextEditHeightAnimation found by object name. Setters and
 * theme changes call skipNextAnimation before updateHeight, so only the user's typing animates.
 */
#include "kit/textfields/text_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "kit/core/motion_policy.h"
#include "kit/core/painting.h"
#include "kit/scrolling/scroll_bar.h"
#include "kit/textfields/field_frame.h"
#include "kit/textfields/text_editing_context_menu.h"

namespace fluent::textfields {

// Height animation that also carries per-update flags. pendingTarget is the height being animated
// to (0 when there is none). animateNext is set by text edits and skipNext by setters and theme
// changes. updateHeight reads and clears both flags on every run, and skipNext wins over
// animateNext.
class TextEditHeightAnimation : public QVariantAnimation {
public:
    using QVariantAnimation::QVariantAnimation;
    ~TextEditHeightAnimation() override = default;
    int pendingTarget = 0;
    bool animateNext = false;
    bool skipNext = false;
};

namespace {

// Object name by which heightAnimation finds the one animation child; only the constructor sets
// it.
constexpr char kAnimationName[] = "fluentTextEditHeightAnimation";

// Font line spacing rounded up to whole pixels and never below 1: a spacing of 18.4 gives 19.
int roundedLineSpacing(const QFont& font) {
    return std::max(1, int(std::ceil(QFontMetricsF(font).lineSpacing())));
}

// Tolerance compare for format values read back as doubles, so formats that already match are not
// written again.
bool near(double a, double b) {
    return std::fabs(a - b) < 0.01;
}

}  // namespace

// Worked example: a rounded spacing of 19 with lineHeight 32 gives 13 extra pixels; lineHeight 16,
// below the spacing, gives 0.
int detail::extraLineSpacing(const QFont& font, int lineHeight) {
    const int s = roundedLineSpacing(font);
    return std::max(lineHeight, s) - s;
}

// ---- InnerTextEdit -------------------------------------------------------

InnerTextEdit::InnerTextEdit(TextEdit* owner) : QTextEdit(owner), m_owner(owner) {}

// The placeholder is drawn after the normal paint, left-aligned and vertically centred in the
// first line's height. It is drawn only while the document is empty and the owner has placeholder
// text.
void InnerTextEdit::paintEvent(QPaintEvent* event) {
    QTextEdit::paintEvent(event);
    if (!m_owner || !document()->isEmpty() || m_composing || m_owner->placeholderText().isEmpty()) return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.setFont(font());
    painter.drawText(QRect(0, 0, viewport()->width(), m_owner->firstLineHeight()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_owner->placeholderText());
}

// The composing flag is stored before the base call, so work triggered by the base call sees the
// new state. The viewport repaints only when the flag flips, which is when the placeholder must
// appear or vanish.
void InnerTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    const bool composing = event && !event->preeditString().isEmpty();
    const bool changed = composing != m_composing;
    m_composing = composing;
    QTextEdit::inputMethodEvent(event);
    if (changed) viewport()->update();
}

// Qt's standard menu is built only as a source of actions for the kit menu helper, which takes it
// over. The event is accepted only when that helper shows a menu.
void InnerTextEdit::contextMenuEvent(QContextMenuEvent* event) {
    if (!event) return;
    QMenu* menu = createStandardContextMenu(event->pos());
    if (menus_toolbars::detail::showTextEditingContextMenu(this, menu, event->globalPos(),
                                                           QStringLiteral("FluentTextEdit.ContextMenu")))
        event->accept();
    else
        event->ignore();
}

// Without an owner, the base handling applies. With no scrollable range, the event is ignored so
// the parent can scroll. At either end, scrolling further out is ignored (passed to the parent)
// when chaining is on, and swallowed when it is off. Otherwise the editor scrolls and, with
// chaining off, the event is accepted even if the base left it ignored.
void InnerTextEdit::wheelEvent(QWheelEvent* event) {
    if (!m_owner || !event) {
        QTextEdit::wheelEvent(event);
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    if (!bar || bar->minimum() >= bar->maximum()) {
        event->ignore();
        return;
    }
    // Touchpad pixel deltas win over wheel angle deltas. Positive dy scrolls up, so dy > 0 at the
    // minimum or dy < 0 at the maximum points past an end.
    const double dy = event->pixelDelta().isNull() ? event->angleDelta().y() : event->pixelDelta().y();
    if (std::fabs(dy) > 1e-12 &&
        ((bar->value() <= bar->minimum() && dy > 0) || (bar->value() >= bar->maximum() && dy < 0))) {
        if (m_owner->scrollChainingEnabled())
            event->ignore();
        else
            event->accept();
        return;
    }
    QTextEdit::wheelEvent(event);
    if (!m_owner->scrollChainingEnabled() && bar->minimum() < bar->maximum()) event->accept();
}

// ---- TextEdit ------------------------------------------------------------

TextEdit::TextEdit(QWidget* parent) : QWidget(parent) {
    // A translucent background lets the rounded frame's corners show the parent. WA_Hover delivers
    // the enter and leave events behind the hover look.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);

    m_innerEdit = new InnerTextEdit(this);
    m_innerEdit->setAcceptRichText(false);
    m_innerEdit->setFrameStyle(0);
    m_innerEdit->setBackgroundRole(QPalette::NoRole);
    m_innerEdit->setLineWrapMode(QTextEdit::WidgetWidth);
    m_innerEdit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The owner manages the height and the overlay bar, so the editor shows no scroll bars of its
    // own.
    m_innerEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_innerEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_innerEdit->setAutoFillBackground(false);
    // Focus goes to the inner editor. The owner takes the same policy so tab order and clicks
    // reach it.
    setFocusPolicy(m_innerEdit->focusPolicy());
    setFocusProxy(m_innerEdit);

    // Animation frames set the height directly. On finish, the stored target is applied so the
    // last frame lands exactly on it, and the target is then cleared.
    auto* anim = new TextEditHeightAnimation(this);
    anim->setObjectName(QLatin1String(kAnimationName));
    connect(anim, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setHeightNow(std::max(1, value.toInt())); });
    connect(anim, &QAbstractAnimation::finished, this, [this, anim] {
        if (anim->pendingTarget > 0) setHeightNow(std::max(1, anim->pendingTarget));
        anim->pendingTarget = 0;
    });

    // With a zero document margin, all padding comes from the viewport margins set in
    // applyLayoutMetrics.
    m_innerEdit->document()->setDocumentMargin(0);
    connect(m_innerEdit, &QTextEdit::textChanged, this, &TextEdit::onInnerTextChanged);
    connect(m_innerEdit, &QTextEdit::cursorPositionChanged, this, &TextEdit::cursorPositionChanged);
    connect(m_innerEdit, &QTextEdit::selectionChanged, this, &TextEdit::selectionChanged);
    // A layout size change (re-wrapping or new lines) asks for a deferred height update.
    connect(m_innerEdit->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &TextEdit::scheduleHeightUpdate);
    // The filter follows focus on the inner editor, which receives focus as the proxy, for the
    // frame's focused look.
    m_innerEdit->installEventFilter(this);

    m_scrollBar = new scrolling::ScrollBar(this);
    m_scrollBar->setOrientation(Qt::Vertical);
    m_scrollBar->hide();
    // The bars copy range, page step and value once, then stay in sync. Each direction compares
    // values first so the two valueChanged handlers do not bounce back and forth.
    QScrollBar* inner = m_innerEdit->verticalScrollBar();
    m_scrollBar->setRange(inner->minimum(), inner->maximum());
    m_scrollBar->setPageStep(inner->pageStep());
    m_scrollBar->setValue(inner->value());
    connect(inner, &QScrollBar::rangeChanged, this, [this, inner](int min, int max) {
        m_scrollBar->setRange(min, max);
        m_scrollBar->setPageStep(inner->pageStep());
    });
    connect(inner, &QScrollBar::valueChanged, this, [this](int v) {
        if (m_scrollBar->value() != v) m_scrollBar->setValue(v);
    });
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this, inner](int v) {
        if (inner->value() != v) inner->setValue(v);
    });

    // Style comes before height because it sets the font and metrics that updateHeight measures.
    onThemeChanged();
    updateHeight();
}

TextEdit::~TextEdit() = default;

// Returns null when the child is absent; callers check before use.
TextEditHeightAnimation* TextEdit::heightAnimation() const {
    return static_cast<TextEditHeightAnimation*>(
        findChild<QVariantAnimation*>(QLatin1String(kAnimationName), Qt::FindDirectChildrenOnly));
}

QString TextEdit::toPlainText() const {
    return m_innerEdit ? m_innerEdit->toPlainText() : QString();
}

void TextEdit::setPlainText(const QString& text) {
    if (m_innerEdit) m_innerEdit->setPlainText(text);
}

// Pins minimum, maximum and current height to h. It returns early when all three already match, so
// repeated animation frames cause no extra geometry work.
void TextEdit::setHeightNow(int h) {
    if (height() == h && minimumHeight() == h && maximumHeight() == h) return;
    setFixedHeight(h);
    updateGeometry();
}

void TextEdit::skipNextAnimation() {
    if (auto* anim = heightAnimation()) anim->skipNext = true;
}

// Base and Window are transparent so the frame painted by TextEdit shows through. Disabled text
// and placeholder entries are set after the All entries so they override them.
void TextEdit::applyPalette() {
    if (!m_innerEdit) return;
    const ThemeColors& c = themeColors();
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Base, Qt::transparent);
    pal.setBrush(QPalette::All, QPalette::Window, Qt::transparent);
    pal.setBrush(QPalette::All, QPalette::Text, c.textPrimary);
    pal.setBrush(QPalette::All, QPalette::PlaceholderText, c.textSecondary);
    pal.setBrush(QPalette::All, QPalette::Highlight, c.accentDefault);
    pal.setBrush(QPalette::Inactive, QPalette::Highlight, c.accentDefault);
    pal.setBrush(QPalette::All, QPalette::HighlightedText, c.textOnAccent);
    pal.setBrush(QPalette::Inactive, QPalette::HighlightedText, c.textOnAccent);
    pal.setBrush(QPalette::Disabled, QPalette::Text, c.textDisabled);
    pal.setBrush(QPalette::Disabled, QPalette::PlaceholderText, c.textDisabled);
    m_innerEdit->setPalette(pal);
}

// Font and style sheets are reset only when they differ, avoiding needless restyling. Layout
// metrics come last because they depend on the font just set.
void TextEdit::applyStyle() {
    if (!m_innerEdit) return;
    applyPalette();
    const QFont font = typographyFont(typography(m_fontRole));
    if (m_innerEdit->font() != font) m_innerEdit->setFont(font);
    const QString sheet = QStringLiteral("QTextEdit { background: transparent; border: none; }");
    if (m_innerEdit->styleSheet() != sheet) m_innerEdit->setStyleSheet(sheet);
    QWidget* vp = m_innerEdit->viewport();
    vp->setAutoFillBackground(false);
    QPalette vpPal = vp->palette();
    vpPal.setBrush(QPalette::All, QPalette::Base, Qt::transparent);
    vpPal.setBrush(QPalette::All, QPalette::Window, Qt::transparent);
    vp->setPalette(vpPal);
    const QString vpSheet = QStringLiteral("background: transparent; border: none;");
    if (vp->styleSheet() != vpSheet) vp->setStyleSheet(vpSheet);
    applyLayoutMetrics();
}

// Spaces lines lineHeight apart. Each block gets a LineDistanceHeight of e extra pixels after its
// lines, and the root frame gets a bottom margin of -e so the last line adds no trailing gap.
// While the guard flag is set, onInnerTextChanged returns early for any textChanged these format
// edits emit.
void TextEdit::applyLayoutMetrics() {
    if (!m_innerEdit) return;
    m_applyingLayoutMetrics = true;
    const int e = detail::extraLineSpacing(m_innerEdit->font(), m_lineHeight);
    QTextDocument* doc = m_innerEdit->document();

    QTextFrame* root = doc->rootFrame();
    QTextFrameFormat ff = root->frameFormat();
    if (!near(ff.topMargin(), 0) || !near(ff.leftMargin(), 0) || !near(ff.rightMargin(), 0) ||
        !near(ff.bottomMargin(), -e)) {
        ff.setProperty(QTextFormat::FrameTopMargin, 0.0);
        ff.setProperty(QTextFormat::FrameBottomMargin, double(-e));
        ff.setProperty(QTextFormat::FrameLeftMargin, 0.0);
        ff.setProperty(QTextFormat::FrameRightMargin, 0.0);
        root->setFrameFormat(ff);
    }

    QTextBlockFormat b;
    b.setLineHeight(e, QTextBlockFormat::LineDistanceHeight);
    b.setBottomMargin(0);
    // Blocks are checked one by one, but at the first mismatch the format is merged over the whole
    // document at once and the loop stops.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat f = block.blockFormat();
        if (f.lineHeightType() != QTextBlockFormat::LineDistanceHeight || !near(f.lineHeight(), e) ||
            !near(f.bottomMargin(), 0)) {
            QTextCursor cursor(doc);
            cursor.movePosition(QTextCursor::Start);
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cursor.mergeBlockFormat(b);
            break;
        }
    }

    // Whatever part of e exceeds the top and bottom content margins is split between them, with
    // the odd pixel going to the bottom. With margins 4 and 4 and e 13, r is 5, giving viewport
    // margins of 6 top and 7 bottom.
    const QMargins m = m_contentMargins;
    const int top = std::max(0, m.top());
    const int bottom = std::max(0, m.bottom());
    const int r = std::max(0, e - top - bottom);
    m_innerEdit->applyViewportMargins(
        QMargins(std::max(0, m.left()), top + r / 2, std::max(0, m.right()), bottom + r - r / 2));
    m_applyingLayoutMetrics = false;
}

// Reading doc->size() forces a layout so the line metrics are current. The result is the largest
// of the rounded spacing, the first laid-out line's height and the cursor rectangle height at the
// block start.
int TextEdit::firstLineHeight() const {
    if (!m_innerEdit) return 1;
    const int s = roundedLineSpacing(m_innerEdit->font());
    QTextDocument* doc = m_innerEdit->document();
    (void)doc->size();
    const QTextBlock first = doc->begin();
    if (!first.isValid()) return s;
    // A block not laid out yet (a field never shown) still holds one line of the font.
    int h = s;
    if (const QTextLayout* layout = first.layout(); layout && layout->lineCount() > 0)
        h = std::max(int(std::ceil(layout->lineAt(0).height())), s);
    QTextCursor cursor(first);
    h = std::max(h, m_innerEdit->cursorRect(cursor).height());
    return std::max(1, h);
}

// m_updatingHeight blocks re-entry while the height is being set. Lines are summed over blocks as
// laid out, and a block without a layout counts as one line.
void TextEdit::updateHeight() {
    if (!m_innerEdit || m_updatingHeight) return;
    m_updatingHeight = true;
    QTextDocument* doc = m_innerEdit->document();
    (void)doc->size();
    int lines = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        lines += std::max(1, layout ? layout->lineCount() : 1);
    }
    lines = std::max(1, lines);
    const int minL = std::max(1, m_minVisibleLines);
    const int maxL = std::max(minL, m_maxVisibleLines);
    // With min 1 and max 4, six lines give four visible lines and turn the scroll bar on.
    const int visible = std::clamp(lines, minL, maxL);

    const QFont font = m_innerEdit->font();
    const int s = roundedLineSpacing(font);
    const int perLine = detail::extraLineSpacing(font, m_lineHeight) + firstLineHeight();
    const int chrome = std::max(0, m_contentMargins.top() + m_contentMargins.bottom() + s - std::max(m_lineHeight, s));
    const int target = chrome + visible * perLine;

    // The bar shows only past maxVisibleLines. When it is not needed, the view resets to the top
    // so no line stays scrolled out.
    m_scrollBarNeeded = lines > maxL;
    m_scrollBar->setVisible(m_scrollBarNeeded);
    if (!m_scrollBarNeeded) m_innerEdit->verticalScrollBar()->setValue(0);

    // skipNext stops any running animation. A running animation already heading for this target is
    // left alone. Any other running animation is stopped, and a new one starts from the current
    // height.
    TextEditHeightAnimation* anim = heightAnimation();
    bool animate = false;
    if (anim) {
        animate = anim->animateNext && !anim->skipNext;
        const bool skip = anim->skipNext;
        anim->animateNext = false;
        anim->skipNext = false;
        if (skip) {
            anim->stop();
        } else if (anim->state() == QAbstractAnimation::Running && anim->pendingTarget == target) {
            m_updatingHeight = false;
            return;
        } else {
            anim->stop();
        }
    }
    // Frames now arrive through valueChanged, so the guard is released before returning.
    if (animate && target != height()) {
        const MotionTokens motion = motionTokens();
        anim->setStartValue(height());
        anim->setEndValue(target);
        anim->setEasingCurve(motion.easeOutCubic);
        anim->pendingTarget = target;
        startAnimation(anim, motion.fastDuration, true);
        m_updatingHeight = false;
        return;
    }
    if (anim) anim->pendingTarget = 0;
    setHeightNow(std::max(1, target));
    m_updatingHeight = false;
}

// Collapses any number of requests into one zero-delay call. Requests made while composing are
// dropped, and the scheduled flag keeps at most one call pending.
void TextEdit::scheduleHeightUpdate() {
    if (!m_innerEdit || m_innerEdit->isComposing() || m_heightUpdateScheduled) return;
    m_heightUpdateScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_heightUpdateScheduled = false;
        // A composition that began meanwhile holds the height; its commit schedules again.
        if (m_innerEdit && !m_innerEdit->isComposing()) updateHeight();
    });
}

// Animation is armed only for visible, focused, non-composing edits, so setPlainText on an
// unfocused field changes height without animating. Layout metrics are applied again because
// blocks added by an edit may not carry the line-height format.
void TextEdit::onInnerTextChanged() {
    if (m_applyingLayoutMetrics) return;
    if (auto* anim = heightAnimation())
        anim->animateNext = isVisible() && m_innerEdit->hasFocus() && !m_innerEdit->isComposing();
    applyLayoutMetrics();
    if (!m_innerEdit->isComposing()) scheduleHeightUpdate();
    emit textChanged();
}

// The scroll position is recorded first because restyling can re-lay out the text. The palette is
// applied and painted again on the next event-loop turn. The position is restored now and, if
// there was a range, once more after deferred layout. An end position stays pinned to that end
// instead of the old value.
void TextEdit::onThemeChanged() {
    QScrollBar* bar = m_innerEdit ? m_innerEdit->verticalScrollBar() : nullptr;
    const bool hasRange = bar && bar->minimum() < bar->maximum();
    const int value = bar ? bar->value() : 0;
    const bool atTop = hasRange && value <= bar->minimum();
    const bool atBottom = hasRange && value >= bar->maximum();
    applyStyle();
    skipNextAnimation();
    updateHeight();
    QTimer::singleShot(0, this, [this] {
        applyPalette();
        if (m_innerEdit) m_innerEdit->viewport()->update();
    });
    restoreScrollPosition(value, atTop, atBottom);
    if (hasRange)
        QTimer::singleShot(0, this, [this, value, atTop, atBottom] { restoreScrollPosition(value, atTop, atBottom); });
}

// The height is recomputed first so the bar's range reflects the new layout. An end flag wins over
// the saved value; otherwise the value is clamped to the new range.
void TextEdit::restoreScrollPosition(int value, bool atTop, bool atBottom) {
    if (!m_innerEdit) return;
    (void)m_innerEdit->document()->size();
    skipNextAnimation();
    updateHeight();
    QScrollBar* bar = m_innerEdit->verticalScrollBar();
    if (!bar || bar->minimum() >= bar->maximum()) return;
    if (atBottom)
        bar->setValue(bar->maximum());
    else if (atTop)
        bar->setValue(bar->minimum());
    else
        bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
}

// Margins change the viewport padding, so the style and metrics are applied again. The height then
// updates without animating.
void TextEdit::setContentMargins(const QMargins& margins) {
    if (margins == m_contentMargins) return;
    m_contentMargins = margins;
    applyStyle();
    skipNextAnimation();
    updateHeight();
    if (m_innerEdit) m_innerEdit->viewport()->update();
    emit contentMarginsChanged();
}

void TextEdit::setFontRole(Typography::FontRole role) {
    if (role == m_fontRole) return;
    m_fontRole = role;
    applyStyle();
    skipNextAnimation();
    updateHeight();
    if (m_innerEdit) m_innerEdit->viewport()->update();
    emit fontRoleChanged();
}

void TextEdit::setFocusedBorderWidth(int width) {
    if (width == m_focusedBorderWidth) return;
    m_focusedBorderWidth = width;
    update();
    emit focusedBorderWidthChanged();
}

void TextEdit::setUnfocusedBorderWidth(int width) {
    if (width == m_unfocusedBorderWidth) return;
    m_unfocusedBorderWidth = width;
    update();
    emit unfocusedBorderWidthChanged();
}

// Only layout metrics depend on lineHeight, so the full style is not applied again.
void TextEdit::setLineHeight(int h) {
    if (h < 1 || h == m_lineHeight) return;
    m_lineHeight = h;
    applyLayoutMetrics();
    skipNextAnimation();
    updateHeight();
    emit layoutMetricsChanged();
}

// Raising the minimum above the maximum raises the maximum too, so the minimum never exceeds the
// maximum.
void TextEdit::setMinVisibleLines(int lines) {
    if (lines < 1 || lines == m_minVisibleLines) return;
    m_minVisibleLines = lines;
    if (m_maxVisibleLines < lines) m_maxVisibleLines = lines;
    skipNextAnimation();
    updateHeight();
    emit layoutMetricsChanged();
}

// Lowering the maximum below the minimum lowers the minimum with it.
void TextEdit::setMaxVisibleLines(int lines) {
    if (lines < 1 || lines == m_maxVisibleLines) return;
    m_maxVisibleLines = lines;
    if (m_minVisibleLines > lines) m_minVisibleLines = lines;
    skipNextAnimation();
    updateHeight();
    emit layoutMetricsChanged();
}

void TextEdit::setTabChangesFocus(bool on) {
    if (on == m_tabChangesFocus) return;
    m_tabChangesFocus = on;
    if (m_innerEdit) m_innerEdit->setTabChangesFocus(on);
    emit tabChangesFocusChanged();
}

// InnerTextEdit::wheelEvent reads the flag on each event, so storing it is enough.
void TextEdit::setScrollChainingEnabled(bool on) {
    if (on == m_scrollChainingEnabled) return;
    m_scrollChainingEnabled = on;
    emit scrollChainingEnabledChanged();
}

// Only the viewport repaints; the height does not depend on the placeholder.
void TextEdit::setPlaceholderText(const QString& text) {
    if (text == m_placeholderText) return;
    m_placeholderText = text;
    if (m_innerEdit) m_innerEdit->viewport()->update();
}

// Focus-in and focus-out on the inner editor drive the frame's focused look. The event always
// passes on to the base filter.
bool TextEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_innerEdit && event) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            m_focused = event->type() == QEvent::FocusIn;
            update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TextEdit::focusInEvent(QFocusEvent* event) {
    m_focused = true;
    update();
    QWidget::focusInEvent(event);
}

void TextEdit::focusOutEvent(QFocusEvent* event) {
    m_focused = false;
    update();
    QWidget::focusOutEvent(event);
}

void TextEdit::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void TextEdit::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

// Before the relayout, this checks whether the cursor's line is visible but taller than the
// viewport. If so and the resized viewport now fits it, the editor scrolls to show it. A visible
// bar takes its thickness from the editor's width and sits at the right edge with 2 px insets.
// Only a width change re-wraps text, so only then is a height update scheduled; a null event gives
// -1 and always schedules one.
void TextEdit::resizeEvent(QResizeEvent* event) {
    const int oldWidth = event ? event->oldSize().width() : -1;
    QWidget::resizeEvent(event);
    if (!m_innerEdit) return;
    const QRect cursorRect = m_innerEdit->cursorRect();
    const QRect vp = m_innerEdit->viewport()->rect();
    const bool clipped = cursorRect.height() > vp.height() && cursorRect.intersects(vp);
    const int thickness = m_scrollBar->thickness();
    QRect inner = rect();
    if (m_scrollBar->isVisible()) inner.setRight(inner.right() - thickness);
    m_innerEdit->setGeometry(inner);
    if (clipped && m_innerEdit->viewport()->height() >= cursorRect.height()) m_innerEdit->ensureCursorVisible();
    m_scrollBar->setGeometry(rect().right() + 1 - thickness, rect().top() + 2, thickness, rect().height() - 4);
    if (oldWidth != width()) scheduleHeightUpdate();
}

// The frame painter lives in its own scope so it ends before the base paint runs.
void TextEdit::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        detail::FieldFrameState state;
        state.disabled = !isEnabled();
        state.readOnly = m_innerEdit && m_innerEdit->isReadOnly();
        state.focused = m_focused;
        state.hovered = m_hovered;
        state.focusedLineWidth = m_focusedBorderWidth;
        state.restLineWidth = m_unfocusedBorderWidth;
        detail::paintFieldFrame(&painter, rect(), radiusTokens().control,
                                detail::fieldFrameStyle(themeColors(), isDarkTheme(), state));
    }
    QWidget::paintEvent(event);
}

}  // namespace fluent::textfields
