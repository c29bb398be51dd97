/*
 * Implements a search field on LineEdit with a query button, a clear button, an optional header
 * and a suggestion popup. The reason for each text change is carried by m_pendingReason: code sets
 * it just before the text changes, and onTextChanged reads it, resets it to ProgrammaticChange and
 * reports it through textChangedWithReason. Only user input opens or closes the list. Keyboard
 * previews and commits move the highlight and write the suggestion into the text without reopening
 * the list. m_userText keeps the last typed text so Up can restore it. Because any emitted signal
 * may destroy the box, each emit is followed by a QPointer check before members are touched.
 */
#include "kit/textfields/suggest/auto_suggest_box.h"

#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QStringListModel>
#include <algorithm>

#include "kit/accessibility/accessible_events.h"
#include "kit/basicinput/button.h"
#include "kit/collections/list_view.h"
#include "kit/core/icon_font.h"
#include "kit/core/painting.h"
#include "kit/textfields/field_frame.h"
#include "kit/textfields/suggest/auto_suggest_box_accessible.h"
#include "kit/textfields/suggest/suggestion_list_popup.h"

namespace fluent::textfields {

namespace {

constexpr int kHeaderBand = 24;
constexpr int kHeaderHeight = 20;
constexpr char16_t kSearchGlyph = 0xE721;
constexpr char16_t kDismissGlyph = 0xE711;

// Builds a small icon-only subtle button that takes no focus, so clicking it leaves the caret in
// the field.
basicinput::Button* makeFieldButton(QWidget* parent, const char* name, const QString& accessibleName, int size,
                                    const QString& glyph) {
    auto* b = new basicinput::Button(parent);
    b->setObjectName(QLatin1String(name));
    b->setFluentStyle(basicinput::Button::Subtle);
    b->setFluentLayout(basicinput::Button::IconOnly);
    b->setFluentSize(basicinput::Button::Small);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAccessibleName(accessibleName);
    b->setFixedSize(size, size);
    b->setIconGlyph(glyph, 16, iconFontFamilyName());
    return b;
}

}  // namespace

// The textEdited handler marks the change as user input and records the typed text as m_userText.
// The popup is created once here, before any text arrives.
AutoSuggestBox::AutoSuggestBox(QWidget* parent) : LineEdit(parent), m_queryIconGlyph(QChar(kSearchGlyph)) {
    detail::installAutoSuggestBoxAccessibleFactory();
    setAttribute(Qt::WA_Hover);
    setClearButtonEnabled(false);
    setFrameVisible(false);
    setFixedHeight(m_inputHeight + headerBand());

    m_queryButton =
        makeFieldButton(this, "AutoSuggestBoxQueryButton", tr("Submit query"), m_queryButtonSize, m_queryIconGlyph);
    connect(m_queryButton, &QAbstractButton::clicked, this, &AutoSuggestBox::onQueryButtonClicked);
    m_boxClearButton = makeFieldButton(this, "AutoSuggestBoxClearButton", tr("Clear text"), m_clearButtonSize,
                                       QString(QChar(kDismissGlyph)));
    connect(m_boxClearButton, &QAbstractButton::clicked, this, &AutoSuggestBox::onClearButtonClicked);
    layoutButtons();

    ensureSuggestionPopup();

    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_pendingReason = TextChangeReason::UserInput;
        m_userText = text;
    });
    connect(this, &QLineEdit::textChanged, this, &AutoSuggestBox::onTextChanged);

    setTextMargins(0, headerBand(), 0, 0);
    updateContentMargins();
    updateButtons();
}

// The QPointer is null if the popup was already destroyed elsewhere, so it is never deleted twice.
AutoSuggestBox::~AutoSuggestBox() {
    // While shown the popup lives in the window's overlay host, not under the box.
    if (m_suggestionPopup) delete m_suggestionPopup.data();
}

int AutoSuggestBox::headerBand() const {
    return m_header.isEmpty() ? 0 : kHeaderBand;
}

QRect AutoSuggestBox::inputRect() const {
    return QRect(0, headerBand(), width(), m_inputHeight);
}

// The clear button shows only for non-empty text in an enabled, editable box.
bool AutoSuggestBox::clearButtonWanted() const {
    return !text().isEmpty() && isEnabled() && !isReadOnly();
}

SuggestionListPopup* AutoSuggestBox::suggestionPopup() const {
    return m_suggestionPopup;
}

bool AutoSuggestBox::isSuggestionListOpen() const {
    return m_suggestionPopup && m_suggestionPopup->isOpen();
}

// Creates the popup once. A row chosen in it is committed. Opening and closing both notify
// accessibility of the expanded state and emit suggestionListOpenChanged.
void AutoSuggestBox::ensureSuggestionPopup() {
    if (m_suggestionPopup) return;
    auto* popup = new SuggestionListPopup(this);
    m_suggestionPopup = popup;
    applySuggestionMetrics();
    popup->onSuggestionChosen = [this](int row) { commitSuggestion(row); };
    connect(popup, &dialogs_flyouts::Popup::opened, this, [this] {
        accessibility::detail::notifyExpandedStateChanged(this);
        emit suggestionListOpenChanged(true);
    });
    connect(popup, &dialogs_flyouts::Popup::closed, this, [this] {
        accessibility::detail::notifyExpandedStateChanged(this);
        emit suggestionListOpenChanged(false);
    });
}

// Both heights are clamped to at least 1. An open popup is presented again so its size follows the
// new metrics.
void AutoSuggestBox::applySuggestionMetrics() {
    if (!m_suggestionPopup) return;
    m_suggestionPopup->itemHeight = std::max(1, m_suggestionItemHeight);
    m_suggestionPopup->delegate()->fontRole = m_suggestionFontRole;
    m_suggestionPopup->delegate()->itemHeight = std::max(1, m_suggestionPopup->itemHeight);
    m_suggestionPopup->list()->viewport()->update();
    m_suggestionPopup->list()->layoutScrollBars();
    if (m_suggestionPopup->isOpen()) m_suggestionPopup->present();
}

// For example, with a 200-pixel width and 24-pixel buttons, r.right() is 199. The query button on
// the right lands at x = 199 - 27 = 172, and the clear button 1 pixel to its left at 172 - 1 - 24
// = 147. Without a right-hand query button, the clear button sits 3 pixels from the right edge.
void AutoSuggestBox::layoutButtons() {
    const QRect r = inputRect();
    const int q = m_queryButtonSize;
    m_queryButton->setFixedSize(q, q);
    const int qx = m_queryButtonPlacement == QueryButtonPlacement::Left ? r.left() + 4 : r.right() - (q + 3);
    m_queryButton->move(qx, r.top() + (r.height() - q) / 2);
    const int c = m_clearButtonSize;
    m_boxClearButton->setFixedSize(c, c);
    const int cx = m_queryIconVisible && m_queryButtonPlacement == QueryButtonPlacement::Right
                       ? m_queryButton->geometry().x() - 1 - c
                       : r.right() - 3 - c;
    m_boxClearButton->move(cx, r.top() + (r.height() - c) / 2);
}

void AutoSuggestBox::updateButtons() {
    m_queryButton->setVisible(m_queryIconVisible);
    m_queryButton->setEnabled(isEnabled());
    m_boxClearButton->setVisible(clearButtonWanted());
    m_boxClearButton->setEnabled(isEnabled() && !isReadOnly());
    layoutButtons();
}

// Example: a visible right-hand query button of 24 gives right = 38, and a wanted clear button of
// 24 adds 26, for 64. Vertical padding is half the spare height clamped to 0 to 4: a 32-pixel
// input with 19-pixel text gives 6, clamped to 4.
void AutoSuggestBox::updateContentMargins() {
    int left = 8;
    int right = 8;
    if (m_queryIconVisible) {
        if (m_queryButtonPlacement == QueryButtonPlacement::Left)
            left = std::max(8, m_queryButtonSize + 6);
        else
            right = m_queryButtonSize + 14;
    }
    if (clearButtonWanted()) {
        right += m_clearButtonSize + 2;
        if (!m_queryIconVisible || m_queryButtonPlacement == QueryButtonPlacement::Left) right += 4;
    }
    const int fontHeight = QFontMetrics(typographyFont(typography(fontRole()))).height();
    const int vertical = std::clamp((m_inputHeight - fontHeight) / 2, 0, 4);
    setContentMargins(QMargins(left, vertical, right, vertical));
}

// Reading and resetting the reason here means a marking applies only to the very next change.
// Non-user changes never touch the list. User text opens the list only while the box has focus,
// and empty text or no suggestions closes it.
void AutoSuggestBox::onTextChanged(const QString& text) {
    const TextChangeReason reason = m_pendingReason;
    m_pendingReason = TextChangeReason::ProgrammaticChange;
    if (reason == TextChangeReason::UserInput) m_userText = text;
    updateButtons();
    updateContentMargins();
    QPointer<AutoSuggestBox> self(this);
    emit textChangedWithReason(text, reason);
    if (!self || reason != TextChangeReason::UserInput) return;
    if (text.isEmpty() || m_suggestions.isEmpty())
        closeSuggestionList();
    else if (hasFocus())
        showSuggestionList();
}

// An identical list is ignored and emits nothing. An empty list closes the popup.
void AutoSuggestBox::setSuggestions(const QStringList& suggestions) {
    if (suggestions == m_suggestions) return;
    m_suggestions = suggestions;
    if (m_suggestionPopup) m_suggestionPopup->setSuggestions(suggestions);
    QPointer<AutoSuggestBox> self(this);
    detail::notifyAutoSuggestListOpenChanged(this);
    emit suggestionsChanged();
    if (!self) return;
    if (m_suggestions.isEmpty()) {
        closeSuggestionList();
        return;
    }
    // Suggestions from an asynchronous search arrive after the keystroke that asked for them:
    // a focused box opens the list for them then, not one keystroke later.
    if (!hasFocus() && !isSuggestionListOpen()) return;
    // Empty text keeps the list closed even when suggestions exist.
    if (text().isEmpty()) return;
    showSuggestionList();
}

void AutoSuggestBox::clearSuggestions() {
    setSuggestions(QStringList());
}

// Pushes the current suggestions into the popup before presenting it.
void AutoSuggestBox::showSuggestionList() {
    if (m_suggestions.isEmpty()) return;
    ensureSuggestionPopup();
    m_suggestionPopup->setSuggestions(m_suggestions);
    m_suggestionPopup->present();
}

void AutoSuggestBox::closeSuggestionList() {
    if (m_suggestionPopup && m_suggestionPopup->isOpen()) m_suggestionPopup->close();
}

// Repositions an open popup after the box moves, resizes or changes height.
void AutoSuggestBox::presentIfOpen() {
    if (isSuggestionListOpen()) m_suggestionPopup->present();
}

// Returns -1 when no popup exists or no row is current.
int AutoSuggestBox::highlightedIndex() const {
    if (!m_suggestionPopup) return -1;
    const QModelIndex current = m_suggestionPopup->list()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Any out-of-range row, including -1, clears both the selection and the current index. The
// accessible active-descendant notice is sent only when the highlighted row actually changed.
void AutoSuggestBox::setHighlightedIndex(int row) {
    if (!m_suggestionPopup) return;
    const int old = highlightedIndex();
    collections::ListView* list = m_suggestionPopup->list();
    QStringListModel* model = m_suggestionPopup->model();
    if (row < 0 || row >= model->rowCount()) {
        list->clearSelection();
        list->setCurrentIndex(QModelIndex());
    } else {
        const QModelIndex index = model->index(row, 0);
        list->setCurrentIndex(index);
        list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        list->scrollTo(index, QAbstractItemView::EnsureVisible);
    }
    if (highlightedIndex() != old) detail::notifyAutoSuggestActiveDescendantChanged(this);
}

// If the text already matches, setText is skipped and the reason is reset, so it cannot leak onto
// a later unrelated change.
void AutoSuggestBox::setTextAs(const QString& value, TextChangeReason reason) {
    m_pendingReason = reason;
    if (text() != value)
        setText(value);
    else
        m_pendingReason = TextChangeReason::ProgrammaticChange;
}

// Highlights a row and writes its text as a programmatic change, so the list stays open and
// m_userText keeps the typed text. suggestionChosen is emitted before the text changes.
void AutoSuggestBox::previewSuggestion(int row) {
    if (row < 0 || row >= m_suggestions.size()) return;
    setHighlightedIndex(row);
    const QString s = m_suggestions.at(row);
    QPointer<AutoSuggestBox> self(this);
    emit suggestionChosen(QVariant(s));
    if (!self) return;
    setTextAs(s, TextChangeReason::ProgrammaticChange);
}

// When the text already equals the suggestion, the updates and the SuggestionChosen emission are
// done by hand, without setText. Then, in order, suggestionChosen fires, the list closes and
// querySubmitted carries the chosen string. The box's survival is checked after each step.
void AutoSuggestBox::commitSuggestion(int row) {
    if (row < 0 || row >= m_suggestions.size()) return;
    setHighlightedIndex(row);
    const QString s = m_suggestions.at(row);
    const QVariant v(s);
    QPointer<AutoSuggestBox> self(this);
    if (text() == s) {
        m_pendingReason = TextChangeReason::ProgrammaticChange;
        updateButtons();
        updateContentMargins();
        emit textChangedWithReason(s, TextChangeReason::SuggestionChosen);
    } else {
        m_pendingReason = TextChangeReason::SuggestionChosen;
        setText(s);
    }
    if (!self) return;
    emit suggestionChosen(v);
    if (!self) return;
    closeSuggestionList();
    if (!self) return;
    emit querySubmitted(s, v);
}

// Submits the current text with an empty chosen value.
void AutoSuggestBox::onQueryButtonClicked() {
    QPointer<AutoSuggestBox> self(this);
    closeSuggestionList();
    if (self) emit querySubmitted(text(), QVariant());
}

// Clearing is marked as user input, so onTextChanged sees empty user text and closes the list.
// Focus returns to the field afterwards.
void AutoSuggestBox::onClearButtonClicked() {
    QPointer<AutoSuggestBox> self(this);
    if (text().isEmpty()) {
        m_pendingReason = TextChangeReason::ProgrammaticChange;
    } else {
        m_pendingReason = TextChangeReason::UserInput;
        setText(QString());
    }
    if (!self) return;
    closeSuggestionList();
    if (self) setFocus(Qt::OtherFocusReason);
}

// F4 or Alt+Down opens the list when suggestions exist. Escape is consumed only when it closes the
// list. Enter commits the highlighted row if the list is open, otherwise it submits the typed
// text. Up from the first row clears the highlight and restores m_userText. Down opens the list if
// needed and moves down, stopping at the last row: with 3 rows and row 2 highlighted, min(3, 2)
// keeps row 2.
void AutoSuggestBox::keyPressEvent(QKeyEvent* event) {
    if (!event) return;
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool altDown = key == Qt::Key_Down && mods.testFlag(Qt::AltModifier);
    if (isEnabled() && !m_suggestions.isEmpty() && (key == Qt::Key_F4 || altDown)) {
        showSuggestionList();
        event->accept();
        return;
    }
    switch (key) {
        case Qt::Key_Escape:
            if (isSuggestionListOpen()) {
                closeSuggestionList();
                event->accept();
                return;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            if (isSuggestionListOpen() && highlightedIndex() >= 0) {
                commitSuggestion(highlightedIndex());
            } else {
                QPointer<AutoSuggestBox> self(this);
                closeSuggestionList();
                if (self) emit querySubmitted(text(), QVariant());
            }
            event->accept();
            return;
        }
        case Qt::Key_Up:
            if (!isSuggestionListOpen()) break;
            if (highlightedIndex() > 0) {
                previewSuggestion(highlightedIndex() - 1);
            } else {
                setHighlightedIndex(-1);
                setTextAs(m_userText, TextChangeReason::ProgrammaticChange);
            }
            event->accept();
            return;
        case Qt::Key_Down:
            if (m_suggestions.isEmpty()) break;
            if (!isSuggestionListOpen()) showSuggestionList();
            previewSuggestion(std::min(highlightedIndex() + 1, int(m_suggestions.size()) - 1));
            event->accept();
            return;
        default:
            break;
    }
    // Modified keys and non-printable keys pass through unmarked. Printable characters, Backspace
    // and Delete (with any modifiers) are marked as user input unless the box is read-only.
    if (key != Qt::Key_Backspace && key != Qt::Key_Delete) {
        if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        if (event->text().isEmpty() || !event->text().at(0).isPrint()) {
            QLineEdit::keyPressEvent(event);
            return;
        }
    }
    if (!isReadOnly()) m_pendingReason = TextChangeReason::UserInput;
    QLineEdit::keyPressEvent(event);
}

void AutoSuggestBox::focusInEvent(QFocusEvent* event) {
    m_focused = true;
    LineEdit::focusInEvent(event);
    update();
}

void AutoSuggestBox::focusOutEvent(QFocusEvent* event) {
    m_focused = false;
    LineEdit::focusOutEvent(event);
    update();
}

void AutoSuggestBox::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    LineEdit::enterEvent(event);
    update();
}

void AutoSuggestBox::leaveEvent(QEvent* event) {
    m_hovered = false;
    LineEdit::leaveEvent(event);
    update();
}

// Calls QWidget's handler directly, then lets an open popup follow the box.
void AutoSuggestBox::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    presentIfOpen();
}

void AutoSuggestBox::resizeEvent(QResizeEvent* event) {
    LineEdit::resizeEvent(event);
    layoutButtons();
    presentIfOpen();
}

void AutoSuggestBox::changeEvent(QEvent* event) {
    LineEdit::changeEvent(event);
    if (!event) return;
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ReadOnlyChange) {
        updateButtons();
        updateContentMargins();
        update();
    } else if (event->type() == QEvent::FontChange) {
        updateContentMargins();
    }
}

// Height is the input plus any header band, and width is at least 160 pixels.
QSize AutoSuggestBox::sizeHint() const {
    QSize hint = QLineEdit::sizeHint();
    hint.setHeight(m_inputHeight + headerBand());
    hint.setWidth(std::max(hint.width(), 160));
    return hint;
}

QSize AutoSuggestBox::minimumSizeHint() const {
    QSize hint = sizeHint();
    hint.setWidth(std::max(hint.width(), 120));
    return hint;
}

void AutoSuggestBox::onThemeChanged() {
    LineEdit::onThemeChanged();
    if (m_queryButton) m_queryButton->onThemeChanged();
    if (m_boxClearButton) m_boxClearButton->onThemeChanged();
    if (m_suggestionPopup) m_suggestionPopup->onThemeChanged();
    update();
}

// The painter is scoped so it ends before LineEdit paints on the same widget. The frame is drawn
// only around inputRect(), below the header.
void AutoSuggestBox::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ThemeColors& c = themeColors();
        if (!m_header.isEmpty()) {
            detail::paintFieldHeader(&painter, m_header, typographyFont(typography(Typography::FontRole::Body)),
                                     c.textPrimary, width(), kHeaderHeight);
        }
        detail::FieldFrameState state;
        state.disabled = !isEnabled();
        state.readOnly = isReadOnly();
        state.focused = m_focused;
        state.hovered = m_hovered;
        detail::paintAlignedFieldFrame(&painter, inputRect(), radiusTokens().control,
                                       detail::fieldFrameStyle(c, isDarkTheme(), state));
    }
    LineEdit::paintEvent(event);
}

// The header changes the widget height and the button positions, so an open popup is re-presented.
// Screen readers are told the name changed before headerChanged is emitted.
void AutoSuggestBox::setHeader(const QString& header) {
    if (header == m_header) return;
    m_header = header;
    setFixedHeight(m_inputHeight + headerBand());
    setTextMargins(0, headerBand(), 0, 0);
    layoutButtons();
    updateGeometry();
    update();
    presentIfOpen();
    QPointer<AutoSuggestBox> self(this);
    detail::notifyAutoSuggestNameChanged(this);
    if (self) emit headerChanged();
}

void AutoSuggestBox::setQueryIconGlyph(const QString& glyph) {
    if (glyph == m_queryIconGlyph) return;
    m_queryIconGlyph = glyph;
    m_queryButton->setIconGlyph(glyph, 16, iconFontFamilyName());
    emit queryIconGlyphChanged();
}

// Toggling the query button moves the clear button and changes both margins.
void AutoSuggestBox::setQueryIconVisible(bool visible) {
    if (visible == m_queryIconVisible) return;
    m_queryIconVisible = visible;
    updateButtons();
    updateContentMargins();
    layoutButtons();
    emit queryIconVisibleChanged();
}

void AutoSuggestBox::setQueryButtonPlacement(QueryButtonPlacement placement) {
    if (placement == m_queryButtonPlacement) return;
    m_queryButtonPlacement = placement;
    layoutButtons();
    updateContentMargins();
    update();
    emit queryButtonPlacementChanged();
}

// The height is clamped to at least 1 before the no-change check, so 0 and 1 count as the same
// request.
void AutoSuggestBox::setInputHeight(int h) {
    h = std::max(1, h);
    if (h == m_inputHeight) return;
    m_inputHeight = h;
    setFixedHeight(m_inputHeight + headerBand());
    setTextMargins(0, headerBand(), 0, 0);
    updateContentMargins();
    layoutButtons();
    updateGeometry();
    update();
    presentIfOpen();
    emit inputHeightChanged();
}

void AutoSuggestBox::setQueryButtonSize(int size) {
    size = std::max(1, size);
    if (size == m_queryButtonSize) return;
    m_queryButtonSize = size;
    layoutButtons();
    updateContentMargins();
    update();
    emit queryButtonSizeChanged();
}

void AutoSuggestBox::setClearButtonSize(int size) {
    size = std::max(1, size);
    if (size == m_clearButtonSize) return;
    m_clearButtonSize = size;
    layoutButtons();
    updateContentMargins();
    update();
    emit clearButtonSizeChanged();
}

void AutoSuggestBox::setSuggestionFontRole(Typography::FontRole role) {
    if (role == m_suggestionFontRole) return;
    m_suggestionFontRole = role;
    applySuggestionMetrics();
    emit suggestionFontRoleChanged();
}

// The height is clamped to at least 1, then applied to both the popup and its delegate.
void AutoSuggestBox::setSuggestionItemHeight(int h) {
    h = std::max(1, h);
    if (h == m_suggestionItemHeight) return;
    m_suggestionItemHeight = h;
    applySuggestionMetrics();
    emit suggestionItemHeightChanged();
}

}  // namespace fluent::textfields
