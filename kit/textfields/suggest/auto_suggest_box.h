/*
 * Declares a search field built on LineEdit whose look and sizes are Qt properties, each with a
 * change signal, plus a read-only isSuggestionListOpen. Every text change is reported once through
 * textChangedWithReason, tagged as user input, programmatic change or chosen suggestion.
 * Suggestions are plain strings stored in the box and shown by a separate SuggestionListPopup,
 * which is reached through suggestionPopup() and may be absent. The private helpers split the work
 * into layout (button geometry, content margins, popup metrics) and the text path that previews,
 * commits and re-presents suggestions.
 */
#pragma once

// The kit's search field: a LineEdit with an optional header, a query button,
// its own clear button and a drop-down list of suggestions that the owner
// supplies. The owner listens to textChangedWithReason, fills suggestions and
// receives suggestionChosen and querySubmitted; the keyboard focus stays in
// the box while the arrow keys walk the list.

#include <QPointer>
#include <QStringList>
#include <QVariant>

#include "kit/textfields/line_edit.h"

namespace fluent::textfields {

class SuggestionListPopup;

class AutoSuggestBox : public LineEdit {
    Q_OBJECT
    Q_PROPERTY(QStringList suggestions READ suggestions WRITE setSuggestions NOTIFY suggestionsChanged)
    Q_PROPERTY(QString header READ header WRITE setHeader NOTIFY headerChanged)
    Q_PROPERTY(QString queryIconGlyph READ queryIconGlyph WRITE setQueryIconGlyph NOTIFY queryIconGlyphChanged)
    Q_PROPERTY(bool queryIconVisible READ queryIconVisible WRITE setQueryIconVisible NOTIFY queryIconVisibleChanged)
    Q_PROPERTY(QueryButtonPlacement queryButtonPlacement READ queryButtonPlacement WRITE setQueryButtonPlacement NOTIFY
                   queryButtonPlacementChanged)
    Q_PROPERTY(int inputHeight READ inputHeight WRITE setInputHeight NOTIFY inputHeightChanged)
    Q_PROPERTY(int queryButtonSize READ queryButtonSize WRITE setQueryButtonSize NOTIFY queryButtonSizeChanged)
    Q_PROPERTY(int clearButtonSize READ clearButtonSize WRITE setClearButtonSize NOTIFY clearButtonSizeChanged)
    Q_PROPERTY(Typography::FontRole suggestionFontRole READ suggestionFontRole WRITE setSuggestionFontRole NOTIFY
                   suggestionFontRoleChanged)
    Q_PROPERTY(int suggestionItemHeight READ suggestionItemHeight WRITE setSuggestionItemHeight NOTIFY
                   suggestionItemHeightChanged)
    Q_PROPERTY(bool isSuggestionListOpen READ isSuggestionListOpen NOTIFY suggestionListOpenChanged)
public:
    // The reason travels with textChangedWithReason so the owner can tell typing, which usually
    // means refetching suggestions, from text the box or the list set itself.
    enum class TextChangeReason { UserInput = 0, ProgrammaticChange = 1, SuggestionChosen = 2 };
    Q_ENUM(TextChangeReason)
    enum class QueryButtonPlacement { Right = 0, Left = 1 };
    Q_ENUM(QueryButtonPlacement)

    explicit AutoSuggestBox(QWidget* parent = nullptr);
    ~AutoSuggestBox() override;

    QStringList suggestions() const { return m_suggestions; }
    QString header() const { return m_header; }
    QString queryIconGlyph() const { return m_queryIconGlyph; }
    bool queryIconVisible() const { return m_queryIconVisible; }
    QueryButtonPlacement queryButtonPlacement() const { return m_queryButtonPlacement; }
    int inputHeight() const { return m_inputHeight; }
    int queryButtonSize() const { return m_queryButtonSize; }
    int clearButtonSize() const { return m_clearButtonSize; }
    Typography::FontRole suggestionFontRole() const { return m_suggestionFontRole; }
    int suggestionItemHeight() const { return m_suggestionItemHeight; }
    // Declared without an inline body, so it is worked out at call time rather than read from a
    // field; the accessible uses it for its expanded and collapsed states.
    bool isSuggestionListOpen() const;

    basicinput::Button* queryButton() const { return m_queryButton; }
    basicinput::Button* boxClearButton() const { return m_boxClearButton; }
    // Can return null; callers such as the accessible's list lookup check it before use.
    SuggestionListPopup* suggestionPopup() const;
    // The list's current row; -1 without one.
    int highlightedIndex() const;

    void setHeader(const QString& header);
    void setQueryIconGlyph(const QString& glyph);
    void setQueryIconVisible(bool visible);
    void setQueryButtonPlacement(QueryButtonPlacement placement);
    // The sizes below 1 are stored as 1.
    void setInputHeight(int height);
    void setQueryButtonSize(int size);
    void setClearButtonSize(int size);
    void setSuggestionFontRole(Typography::FontRole role);
    void setSuggestionItemHeight(int height);

    // Opens the list (when there are suggestions); also the accessible's expand action.
    void showSuggestionList();
    void closeSuggestionList();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

public slots:
    // Whether this list is empty decides whether the accessible reports the box as expandable and
    // offers its show-menu action.
    void setSuggestions(const QStringList& suggestions);
    void clearSuggestions();

signals:
    void textChangedWithReason(const QString& text, fluent::textfields::AutoSuggestBox::TextChangeReason reason);
    void suggestionChosen(const QVariant& item);
    // Carries both the typed text and, as a QVariant, the suggestion that was chosen, so one
    // handler can serve both kinds of submission.
    void querySubmitted(const QString& queryText, const QVariant& chosenSuggestion);
    void suggestionsChanged();
    void headerChanged();
    void queryIconGlyphChanged();
    void queryIconVisibleChanged();
    void queryButtonPlacementChanged();
    void inputHeightChanged();
    void queryButtonSizeChanged();
    void suggestionFontRoleChanged();
    void suggestionItemHeightChanged();
    // Carries the new open state, which isSuggestionListOpen also reports.
    void suggestionListOpenChanged(bool open);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The helpers below keep geometry work (headerBand, inputRect, layoutButtons,
    // updateContentMargins) apart from the text and list path (preview, commit, highlight,
    // setTextAs).
    int headerBand() const;
    QRect inputRect() const;
    bool clearButtonWanted() const;
    void ensureSuggestionPopup();
    void commitSuggestion(int row);
    void previewSuggestion(int row);
    void setHighlightedIndex(int row);
    void onTextChanged(const QString& text);
    void onQueryButtonClicked();
    void onClearButtonClicked();
    void layoutButtons();
    void updateButtons();
    void updateContentMargins();
    void applySuggestionMetrics();
    void presentIfOpen();
    // Takes the reason with the text so the change can be reported with it rather than as plain
    // user input.
    void setTextAs(const QString& text, TextChangeReason reason);

    QStringList m_suggestions;
    QString m_header;
    QString m_queryIconGlyph;
    bool m_queryIconVisible = true;
    QueryButtonPlacement m_queryButtonPlacement = QueryButtonPlacement::Right;
    basicinput::Button* m_queryButton = nullptr;
    basicinput::Button* m_boxClearButton = nullptr;
    // A QPointer resets to null when the popup object is deleted, so a stale pointer is never
    // dereferenced.
    QPointer<SuggestionListPopup> m_suggestionPopup;
    // Defaults to ProgrammaticChange, so a text change with no reason set beforehand is not
    // reported as typing.
    TextChangeReason m_pendingReason = TextChangeReason::ProgrammaticChange;
    QString m_userText;
    bool m_hovered = false;
    bool m_focused = false;
    // Default pixel metrics; the setters store anything below 1 as 1, so none of these reaches
    // zero or goes negative.
    int m_inputHeight = 32;
    int m_queryButtonSize = 24;
    int m_clearButtonSize = 24;
    Typography::FontRole m_suggestionFontRole = Typography::FontRole::Body;
    int m_suggestionItemHeight = 40;
};

}  // namespace fluent::textfields
