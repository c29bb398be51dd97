/*
 * Exercises AutoSuggestBox in a shown, focused window. It checks when the suggestion list opens
 * and closes and the reason reported with each text change. It also checks the keyboard walk
 * through the rows and the commit with Return, the popup's size and mask, the clear button, header
 * layout, size clamping and mouse commits. Shown builds the window and focused box for each test.
 * ReasonLog records every textChangedWithReason as "text|reason", and entry() builds the same
 * string for comparison.
 */
#include "kit/textfields/suggest/auto_suggest_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "kit/basicinput/button.h"
#include "kit/collections/list_view.h"
#include "kit/textfields/suggest/suggestion_list_popup.h"
#include "tests/support/qt_wait.h"

using fluent::textfields::AutoSuggestBox;
using Reason = AutoSuggestBox::TextChangeReason;

// Registers the reason enum with Qt's meta-type system so it can be carried in a QVariant.
Q_DECLARE_METATYPE(fluent::textfields::AutoSuggestBox::TextChangeReason)

namespace {

// Three suggestions sharing the prefix "Ber", so a typed "B" fits them all.
const QStringList kCities{QStringLiteral("Berlin"), QStringLiteral("Bern"), QStringLiteral("Bergen")};

struct Shown {
    QWidget window;
    AutoSuggestBox* box = new AutoSuggestBox(&window);
    // The wait's result is discarded, so the constructor goes on even if activation times out, and
    // tests that need focus would then fail on their own checks.
    Shown() {
        box->setGeometry(20, 20, 240, 32);
        window.resize(400, 500);
        window.show();
        window.activateWindow();
        (void)QTest::qWaitFor([this] { return window.isActiveWindow(); });
        box->setFocus();
    }
};

// "text|reason" for every textChangedWithReason.
struct ReasonLog {
    QStringList entries;
    // The box is the connection context, so the lambda is disconnected when the box is destroyed.
    // The log must stay alive while the box can still emit.
    explicit ReasonLog(AutoSuggestBox* box) {
        QObject::connect(box, &AutoSuggestBox::textChangedWithReason, box,
                         [this](const QString& t, Reason r) { entries << QStringLiteral("%1|%2").arg(t).arg(int(r)); });
    }
};

// Builds the same "text|reason" string that ReasonLog stores.
QString entry(const QString& text, Reason r) {
    return QStringLiteral("%1|%2").arg(text).arg(int(r));
}

}  // namespace

// Typing opens the list and keeps focus in the box. Erasing back to empty closes it, and setText
// does not open it. The typed and erased texts are reported as user input and setText as a
// programmatic change. The open signal fires true, then false.
TEST(AutoSuggestBox, ReasonsFollowWhoChangedTheText) {
    Shown s;
    s.box->setSuggestions(kCities);
    EXPECT_FALSE(s.box->isSuggestionListOpen());  // an empty box does not open on new suggestions
    ReasonLog log(s.box);
    QSignalSpy open(s.box, &AutoSuggestBox::suggestionListOpenChanged);

    QTest::keyClick(s.box, 'B');
    EXPECT_TRUE(s.box->isSuggestionListOpen());
    EXPECT_TRUE(s.box->hasFocus());
    QTest::keyClick(s.box, Qt::Key_Backspace);
    EXPECT_FALSE(s.box->isSuggestionListOpen());
    s.box->setText(QStringLiteral("Bonn"));
    EXPECT_FALSE(s.box->isSuggestionListOpen());
    EXPECT_EQ(log.entries, (QStringList{entry("B", Reason::UserInput), entry("", Reason::UserInput),
                                        entry("Bonn", Reason::ProgrammaticChange)}));
    ASSERT_EQ(open.count(), 2);
    EXPECT_TRUE(open.at(0).at(0).toBool());
    EXPECT_FALSE(open.at(1).at(0).toBool());
}

// An asynchronous search answers after the keystroke: the answer opens the list of a focused box
// with text, also for a one-character query.
TEST(AutoSuggestBox, SuggestionsArrivingLaterOpenAFocusedBoxWithText) {
    Shown s;
    QSignalSpy open(s.box, &AutoSuggestBox::suggestionListOpenChanged);
    QTest::keyClick(s.box, 'B');
    EXPECT_FALSE(s.box->isSuggestionListOpen());
    s.box->setSuggestions(kCities);
    EXPECT_TRUE(s.box->isSuggestionListOpen());
    ASSERT_EQ(open.count(), 1);
    EXPECT_TRUE(open.at(0).at(0).toBool());

    // Without focus the late answer leaves the list closed.
    s.box->clearSuggestions();
    EXPECT_FALSE(s.box->isSuggestionListOpen());
    s.box->clearFocus();
    ASSERT_FALSE(s.box->hasFocus());
    s.box->setSuggestions(kCities);
    EXPECT_FALSE(s.box->isSuggestionListOpen());
}

// Down from the typed text highlights row 0 and puts its text in the box. Down on the last row
// keeps index 2. Up past row 0 returns index -1 and restores the typed "B" while the list stays
// open.
TEST(AutoSuggestBox, KeyboardWalksTheListAndCommits) {
    Shown s;
    s.box->setSuggestions(kCities);
    QTest::keyClick(s.box, 'B');
    ReasonLog log(s.box);
    QSignalSpy chosen(s.box, &AutoSuggestBox::suggestionChosen);
    QSignalSpy submitted(s.box, &AutoSuggestBox::querySubmitted);

    QTest::keyClick(s.box, Qt::Key_Down);
    EXPECT_EQ(s.box->highlightedIndex(), 0);
    EXPECT_EQ(s.box->text(), QStringLiteral("Berlin"));
    QTest::keyClick(s.box, Qt::Key_Down);
    QTest::keyClick(s.box, Qt::Key_Down);
    QTest::keyClick(s.box, Qt::Key_Down);  // stays on the last row
    EXPECT_EQ(s.box->highlightedIndex(), 2);
    EXPECT_EQ(s.box->text(), QStringLiteral("Bergen"));
    QTest::keyClick(s.box, Qt::Key_Up);
    QTest::keyClick(s.box, Qt::Key_Up);
    QTest::keyClick(s.box, Qt::Key_Up);  // past the first row: back to what was typed
    EXPECT_EQ(s.box->highlightedIndex(), -1);
    EXPECT_EQ(s.box->text(), QStringLiteral("B"));
    EXPECT_TRUE(s.box->isSuggestionListOpen());
    // Seven keys give six text entries. The Down that stays on the last row changes no text and
    // logs nothing, and every walk text counts as a programmatic change.
    EXPECT_EQ(log.entries,
              (QStringList{entry("Berlin", Reason::ProgrammaticChange), entry("Bern", Reason::ProgrammaticChange),
                           entry("Bergen", Reason::ProgrammaticChange), entry("Bern", Reason::ProgrammaticChange),
                           entry("Berlin", Reason::ProgrammaticChange), entry("B", Reason::ProgrammaticChange)}));
    EXPECT_EQ(chosen.count(), 6);  // every walk step, also the one that stays on the last row

    // Enter on a highlighted row whose text is already in the box still reports the choice.
    log.entries.clear();
    chosen.clear();
    QTest::keyClick(s.box, Qt::Key_Down);
    QTest::keyClick(s.box, Qt::Key_Down);
    log.entries.clear();
    chosen.clear();
    QTest::keyClick(s.box, Qt::Key_Return);
    EXPECT_EQ(log.entries, QStringList{entry("Bern", Reason::SuggestionChosen)});
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("Bern"));
    EXPECT_FALSE(s.box->isSuggestionListOpen());
    ASSERT_EQ(submitted.count(), 1);
    EXPECT_EQ(submitted.at(0).at(0).toString(), QStringLiteral("Bern"));
    EXPECT_EQ(submitted.at(0).at(1).toString(), QStringLiteral("Bern"));

    // Enter with nothing highlighted submits the text without a suggestion.
    QTest::keyClick(s.box, Qt::Key_F4);
    ASSERT_TRUE(s.box->isSuggestionListOpen());
    QTest::keyClick(s.box, Qt::Key_Return);
    EXPECT_FALSE(s.box->isSuggestionListOpen());
    ASSERT_EQ(submitted.count(), 2);
    EXPECT_FALSE(submitted.at(1).at(1).isValid());
}

TEST(AutoSuggestBox, UpWithTheListClosedAndOpeningKeys) {
    Shown s;
    s.box->setText(QStringLiteral("abc"));
    // With the list closed Up is the line edit's own key (which leaves it unused).
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(s.box, &up);
    EXPECT_FALSE(up.isAccepted());
    QTest::keyClick(s.box, Qt::Key_F4);  // no suggestions: nothing opens
    EXPECT_FALSE(s.box->isSuggestionListOpen());

    // With suggestions present, Alt+Down opens the list even when the box is empty, and Escape
    // closes it.
    s.box->clear();
    s.box->setSuggestions(kCities);
    QTest::keyClick(s.box, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(s.box->isSuggestionListOpen());
    QTest::keyClick(s.box, Qt::Key_Escape);
    EXPECT_FALSE(s.box->isSuggestionListOpen());
}

// The list sits inside the popup with margins of 16 left and right and 18 top and bottom. Two rows
// give a list 116-36=80 high, 40 per row. Nine rows give 276-36=240, which is six rows' height.
// The width is the box width plus 32 (240 to 272), but a 60-wide box still gets 152.
TEST(AutoSuggestBox, PopupSizeFollowsRowsAndBoxWidth) {
    struct Row {
        int suggestions;
        int boxWidth;
        QSize popup;
    };
    for (const Row& row : {Row{9, 240, QSize(272, 276)}, Row{2, 240, QSize(272, 116)}, Row{2, 60, QSize(152, 116)}}) {
        // Encodes the row count and box width in one number, e.g. 9240 for nine rows in a 240-wide
        // box.
        SCOPED_TRACE(row.suggestions * 1000 + row.boxWidth);
        Shown s;
        s.box->setFixedWidth(row.boxWidth);
        QStringList list;
        for (int i = 0; i < row.suggestions; ++i) list << QStringLiteral("Item %1").arg(i);
        s.box->setSuggestions(list);
        s.box->showSuggestionList();
        ASSERT_TRUE(s.box->isSuggestionListOpen());
        auto* popup = s.box->suggestionPopup();
        EXPECT_EQ(popup->size(), row.popup);
        EXPECT_EQ(popup->list()->geometry(), QRect(16, 18, row.popup.width() - 32, row.popup.height() - 36));
        EXPECT_EQ(popup->list()->objectName(), QStringLiteral("AutoSuggestBoxSuggestionList"));
        // The shadow margin never covers the box.
        const QPoint boxCentreInPopup = popup->mapFromGlobal(s.box->mapToGlobal(s.box->rect().center()));
        EXPECT_FALSE(popup->mask().contains(boxCentreInPopup));
    }
}

// An equal list emits nothing, and clearing emits once.
TEST(AutoSuggestBox, EqualSuggestionsChangeNothing) {
    Shown s;
    s.box->setSuggestions(kCities);
    QSignalSpy changed(s.box, &AutoSuggestBox::suggestionsChanged);
    s.box->setSuggestions(QStringList(kCities));
    EXPECT_EQ(changed.count(), 0);
    s.box->clearSuggestions();
    EXPECT_EQ(changed.count(), 1);
}

// The clear button appears only once there is text. The right content margin grows from 38 to 64
// to make room for it. The clear button's right() plus 2 equals the query button's left, which
// leaves one pixel between them because QRect's right() is inclusive.
TEST(AutoSuggestBox, ClearButtonEmptiesAsUserInput) {
    Shown s;
    EXPECT_TRUE(s.box->boxClearButton()->isHidden());
    EXPECT_EQ(s.box->contentMargins().right(), 38);
    s.box->setSuggestions(kCities);
    QTest::keyClick(s.box, 'B');
    ASSERT_TRUE(s.box->isSuggestionListOpen());
    EXPECT_FALSE(s.box->boxClearButton()->isHidden());
    EXPECT_EQ(s.box->contentMargins().right(), 64);
    EXPECT_EQ(s.box->boxClearButton()->geometry().right() + 2, s.box->queryButton()->geometry().left());

    ReasonLog log(s.box);
    // Clearing counts as user input. It closes the list, keeps focus in the box and hides the
    // button again.
    s.box->boxClearButton()->click();
    EXPECT_EQ(log.entries, QStringList{entry("", Reason::UserInput)});
    EXPECT_FALSE(s.box->isSuggestionListOpen());
    EXPECT_TRUE(s.box->hasFocus());
    EXPECT_TRUE(s.box->boxClearButton()->isHidden());
    EXPECT_EQ(s.box->contentMargins().right(), 38);

    s.box->setText(QStringLiteral("x"));
    // A disabled box hides the clear button even with text. The query button stays visible but
    // disabled.
    s.box->setEnabled(false);
    EXPECT_TRUE(s.box->boxClearButton()->isHidden());
    EXPECT_FALSE(s.box->queryButton()->isHidden());
    EXPECT_FALSE(s.box->queryButton()->isEnabled());
}

TEST(AutoSuggestBox, HeaderPlacementAndClampedSizes) {
    Shown s;
    AutoSuggestBox& box = *s.box;
    const QRect queryAt = box.queryButton()->geometry();
    // The query button is a 24-pixel square, 4 pixels in from the right and top of the 240-wide
    // box.
    EXPECT_EQ(queryAt, QRect(240 - 4 - 24, 4, 24, 24));
    // The header adds 24 pixels, so the height is 56 and the query button moves down by the same
    // 24.
    box.setHeader(QStringLiteral("Search"));
    EXPECT_EQ(box.height(), 56);
    EXPECT_EQ(box.queryButton()->geometry(), queryAt.translated(0, 24));

    // At the left, the button sits at x 4 and the left content margin becomes 30, which is 4+24+2.
    box.setQueryButtonPlacement(AutoSuggestBox::QueryButtonPlacement::Left);
    EXPECT_EQ(box.queryButton()->geometry().left(), 4);
    EXPECT_EQ(box.contentMargins().left(), 30);

    // Each of the four size setters is called through a member pointer with -5, and each clamps it
    // to 1.
    for (auto set : {&AutoSuggestBox::setInputHeight, &AutoSuggestBox::setQueryButtonSize,
                     &AutoSuggestBox::setClearButtonSize, &AutoSuggestBox::setSuggestionItemHeight})
        (box.*set)(-5);
    EXPECT_EQ(box.inputHeight(), 1);
    EXPECT_EQ(box.queryButtonSize(), 1);
    EXPECT_EQ(box.clearButtonSize(), 1);
    EXPECT_EQ(box.suggestionItemHeight(), 1);
}

TEST(AutoSuggestBox, ClickingARowCommitsIt) {
    Shown s;
    s.box->setSuggestions(kCities);
    QTest::keyClick(s.box, 'B');
    auto* list = s.box->suggestionPopup()->list();
    QSignalSpy submitted(s.box, &AutoSuggestBox::querySubmitted);
    // Clicks the centre of row 1, "Bern". The click must commit the row's text, close the list,
    // and submit "Bern" as the chosen suggestion.
    const QRect row1 = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row1.center());
    EXPECT_EQ(s.box->text(), QStringLiteral("Bern"));
    EXPECT_FALSE(s.box->isSuggestionListOpen());
    ASSERT_EQ(submitted.count(), 1);
    EXPECT_EQ(submitted.at(0).at(1).toString(), QStringLiteral("Bern"));
}
