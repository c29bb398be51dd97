/*
 * Tests of the naming editor on its own, with no dialog or window around it: each test builds an
 * editor through the fixture's open(), drives it through its public methods, emitted signals and
 * child widgets found by object name, then checks the config json it hands back, its labels and
 * which rows show. The fixture keeps the editor in a unique_ptr, so each open() replaces the one
 * before. Its helpers read the tag order from config() rather than from the list, so the checks
 * cover what the editor would hand back, not only what it draws.
 */
#include "app/window/naming_editor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "app/recording/naming/naming_validation.h"
#include "app/window/menu.h"
#include "app/window/tag_order_list.h"
#include "kit/basicinput/check_box.h"
#include "kit/basicinput/combobox/combo_box.h"
#include "kit/textfields/line_edit.h"
#include "tests/support/qt_wait.h"
#include "window_test_support.h"

namespace {

using nlohmann::json;
using tovask::materials::NamingConfig;
using tovask::materials::NamingEditor;

// The same text is expected under the project field when passed to showValidationError and in the
// general error line when the empty project is left, so one constant serves both tests.
const QString kProjectMessage = QStringLiteral("项目：请填写项目名称，或移除“项目”标签。");

struct EditorFixture : ::testing::Test {
    std::unique_ptr<NamingEditor> editor;

    void SetUp() override { windowtest::useApplicationTheme(); }

    // Each call drops any editor from an earlier call, so a loop over configs gets a fresh editor
    // each pass; the editor has no parent and stays hidden unless a test calls show().
    NamingEditor* open(NamingConfig config = tovask::materials::defaultNamingConfig()) {
        editor = std::make_unique<NamingEditor>(std::move(config));
        editor->resize(680, 900);
        return editor.get();
    }
    template <typename T>
    T* child(const char* name) const {
        return editor->findChild<T*>(QString::fromLatin1(name));
    }
    QLabel* label(const char* name) const { return child<QLabel>(name); }
    tovask::materials::TagOrderList* tags() const { return child<tovask::materials::TagOrderList>("namingTags"); }
    // The preset box has no object name checked here, so it is told apart by its first item; with
    // no match this returns nullptr and callers would crash on it.
    fluent::basicinput::ComboBox* presetChoice() const {
        for (auto* box : editor->findChildren<fluent::basicinput::ComboBox*>())
            if (box->itemText(0) == QStringLiteral("账号优先")) return box;
        return nullptr;
    }
    // Rebuilt from config() on every call; get<std::string>() throws if a tag's "field" is not a
    // string.
    QStringList fields() const {
        QStringList out;
        const json config = editor->config();
        for (const json& tag : config["tags"]) out << QString::fromStdString(tag["field"].get<std::string>());
        return out;
    }
    // isVisibleTo(editor) answers for a hidden editor too: true when the widget would show once
    // the editor is shown.
    bool rowShown(QWidget* field) const { return field->isVisibleTo(editor.get()); }
    // Actions are matched by their "field" property, not their text; nullptr when none matches.
    QAction* tagAction(const char* field) const {
        for (QAction* action : editor->tagActionsForTesting())
            if (action->property("field").toString() == QLatin1String(field)) return action;
        return nullptr;
    }
};

TEST_F(EditorFixture, PresetsArrangeTheDefaultTagsAndAFormatChangeMakesThemCustom) {
    open();
    EXPECT_EQ(tags()->count(), 5);
    EXPECT_EQ(presetChoice()->currentText(), QStringLiteral("账号优先"));
    EXPECT_EQ(fields(), (QStringList{"project", "account", "date", "segment", "time"}));

    // Emitting activated stands in for a user's choice; the editor is expected to move the box to
    // index 1 itself.
    emit presetChoice()->activated(1);
    EXPECT_EQ(fields(), (QStringList{"date", "project", "account", "segment", "time"}));
    EXPECT_EQ(presetChoice()->currentIndex(), 1);

    tags()->setCurrentRow(0);
    auto* format = child<fluent::basicinput::ComboBox>("tagFormat");
    ASSERT_EQ(format->itemText(1), QStringLiteral("2026-10-02"));
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to reach the
    // editor's handler.
    format->setCurrentIndex(1);
    emit format->activated(1);
    EXPECT_EQ(editor->config()["tags"][0]["format"], "dashed");
    EXPECT_EQ(presetChoice()->currentText(), QStringLiteral("自定义"));

    // Presets bring back exactly the five default tags.
    editor->addTag(QStringLiteral("text"));
    // Seven tags before the preset, five after it: the extra text and session tags are dropped.
    editor->addTag(QStringLiteral("session"));
    emit presetChoice()->activated(0);
    EXPECT_EQ(editor->config()["tags"], tovask::materials::defaultNamingConfig()["tags"]);
}

TEST_F(EditorFixture, PreviewShowsTheRuleAndEachTagsPartAtTheSampleTime) {
    open();
    // The date and time parts below come from this sample: 2026-10-02 gives 20261002 and 22:01:22
    // gives 220122.
    const auto sample = tovask::materials::DateTime::parseIso("2026-10-02T22:01:22+08:00");
    EXPECT_EQ(label("filenamePreview")->text().toStdString(),
              tovask::materials::namingPreview(editor->config(), sample).fileName);
    EXPECT_EQ(
        label("previewParts")->text(),
        QStringLiteral("项目＝项目示例 · 账号＝等待账号名称 · 录制日期＝20261002 · 段号＝P001 · 开始时间＝220122"));

    editor->addTag(QStringLiteral("text"));
    // A text tag with no text yet is still listed in the parts, marked as left out.
    EXPECT_TRUE(label("previewParts")->text().endsWith(QStringLiteral(" · 自定义文字＝（省略）")));

    // Row 1 is the account tag in the default order (project, account, date, segment, time); its
    // help is expected in the label, the item's tooltip and the list's accessible description.
    tags()->setCurrentRow(1);
    const QString help =
        QStringLiteral("账号：自动读取 · Webcast Mate 的账号名称，每次重新启动后更新；不是 Vevevi 号或 UID。");
    EXPECT_EQ(label("selectedTagHelp")->text(), help);
    EXPECT_EQ(tags()->item(1)->toolTip(), help);
    EXPECT_EQ(tags()->accessibleDescription(), help);
    tags()->setCurrentRow(-1);
    EXPECT_EQ(label("selectedTagHelp")->text(), QStringLiteral("点选一个标签，查看它的来源和示例值。"));
}

TEST_F(EditorFixture, CustomNamingPreviewUsesTheProjectAndTheAccountName) {
    json config = tovask::materials::defaultNamingConfig();
    config["enabled"] = true;
    config["profiles"] = json::array({{{"id", "p1"}, {"project", "品牌A"}, {"account", ""}}});
    config["selectedProfile"] = "p1";
    open(config);
    // The name flows into both the preview and the saved profile: 品牌A, 主播, 20261002, P001 and
    // 220122 joined by underscores with .mp4.
    editor->setAutomaticAccount(QStringLiteral("主播"), QStringLiteral("已读取"));
    EXPECT_EQ(label("filenamePreview")->text(), QStringLiteral("品牌A_主播_20261002_P001_220122.mp4"));
    const json result = editor->config();
    EXPECT_EQ(result["profiles"][0]["account"], "主播");
    EXPECT_EQ(result["accountSource"], "automatic");
}

// A message with the project prefix goes under the project field and opens the fixed panel; any
// other message goes to the general line and hides the field's error; the next edit clears the
// general line.
TEST_F(EditorFixture, ValidationMessagesLandUnderTheirFieldAndLeaveAtTheNextEdit) {
    open();
    auto* projectError = label("namingProjectError");
    editor->showValidationError(kProjectMessage);
    EXPECT_EQ(projectError->text(), kProjectMessage);
    EXPECT_TRUE(rowShown(projectError));
    EXPECT_TRUE(rowShown(child<QWidget>("namingFixedPanel")));
    EXPECT_TRUE(label("namingError")->text().isEmpty());

    editor->showValidationError(QStringLiteral("分隔符无效"));
    EXPECT_EQ(label("namingError")->text(), QStringLiteral("分隔符无效"));
    EXPECT_FALSE(rowShown(projectError));

    child<fluent::textfields::LineEdit>("namingSession")->setText(QStringLiteral("晚场"));
    EXPECT_TRUE(label("namingError")->text().isEmpty());
}

TEST_F(EditorFixture, LeavingAnEmptyProjectShowsTheObjectionInTheGeneralLine) {
    json config = tovask::materials::defaultNamingConfig();
    config["enabled"] = true;
    open(config);
    // Naming on with an empty project opens unchanged, with the fixed contents open.
    EXPECT_TRUE(label("namingError")->text().isEmpty());
    EXPECT_TRUE(rowShown(child<QWidget>("namingFixedPanel")));
    // Emitting editingFinished stands in for the focus leaving the field, with no real focus
    // change needed.
    emit child<fluent::textfields::LineEdit>("namingProject")->editingFinished();
    EXPECT_EQ(label("namingError")->text(), kProjectMessage);
}

TEST_F(EditorFixture, UnusableRulesOpenOnTheDefaults) {
    const QString message = QStringLiteral("原命名设置无效，请重新设置并保存；取消不会修改原设置。");
    // Two unusable shapes: a json array instead of an object, and tags given as a string; both
    // open on the default tags with the same message.
    for (const json& stored : {json::array({1, 2}), json{{"enabled", false}, {"tags", "x"}}}) {
        open(stored);
        EXPECT_EQ(label("namingError")->text(), message) << stored.dump();
        EXPECT_EQ(editor->config()["tags"], tovask::materials::defaultNamingConfig()["tags"]);
    }
}

TEST_F(EditorFixture, DefaultRuleGetsOneSelectedProfileThatCarriesTheFields) {
    open();
    child<fluent::textfields::LineEdit>("namingProject")->setText(QStringLiteral("品牌A"));
    editor->setAutomaticAccount(QStringLiteral("主播"), QStringLiteral(""));
    const json result = editor->config();
    ASSERT_EQ(result["profiles"].size(), 1u);
    const json& profile = result["profiles"][0];
    // Only the id's length, 36 characters, and its use as selectedProfile are checked, not its
    // content.
    EXPECT_EQ(profile["id"].get<std::string>().size(), 36u);
    EXPECT_EQ(result["selectedProfile"], profile["id"]);
    EXPECT_EQ(profile["project"], "品牌A");
    EXPECT_EQ(profile["account"], "主播");
    EXPECT_EQ(editor->selectedProfileIndexForTesting(), 0);
}

TEST_F(EditorFixture, NoSelectableProfileShowsThePreviewErrorState) {
    json config = tovask::materials::defaultNamingConfig();
    config["profiles"] = json::array();
    // A hundred profiles, none with the id "none", so no profile can be selected and the project
    // field is disabled.
    for (int i = 0; i < 100; ++i)
        config["profiles"].push_back({{"id", std::to_string(i)}, {"project", ""}, {"account", ""}});
    config["selectedProfile"] = "none";
    open(config);
    EXPECT_EQ(editor->selectedProfileIndexForTesting(), -1);
    EXPECT_FALSE(child<QWidget>("namingProject")->isEnabled());
    EXPECT_EQ(label("filenamePreview")->text(), QStringLiteral("请检查项目设置与账号读取状态"));
    EXPECT_TRUE(label("previewParts")->text().isEmpty());
}

TEST_F(EditorFixture, AddingTagsFollowsTheLimitsAndTheMenuState) {
    open();
    EXPECT_FALSE(tagAction("project")->isEnabled());
    EXPECT_TRUE(tagAction("session")->isEnabled());
    EXPECT_TRUE(tagAction("text")->isEnabled());

    // project is already in the default tags, so it is refused with a message and the count stays
    // 5.
    editor->addTag(QStringLiteral("project"));
    EXPECT_EQ(label("namingError")->text(), QStringLiteral("该标签已添加，可直接调整顺序。"));
    EXPECT_EQ(tags()->count(), 5);

    editor->addTag(QStringLiteral("text"));
    // The new tag becomes the current row, the sixth of six.
    EXPECT_EQ(tags()->currentRow(), 5);
    auto* text = child<fluent::textfields::LineEdit>("tagText");
    EXPECT_TRUE(rowShown(text));
    EXPECT_TRUE(rowShown(child<QWidget>("namingFixedPanel")));
    text->setText(QStringLiteral("口播"));
    EXPECT_EQ(tags()->item(5)->text(), QStringLiteral("文字：口播 · 手动"));
    EXPECT_TRUE(label("previewParts")->text().endsWith(QStringLiteral("自定义文字＝口播")));
    // Text tags may repeat: this second one brings the count to 7.
    editor->addTag(QStringLiteral("text"));
    EXPECT_EQ(tags()->count(), 7);

    editor->addTag(QStringLiteral("nonsense"));
    EXPECT_EQ(label("namingError")->text(), QStringLiteral("请选择有效的标签。"));
    // Twenty more adds stop at twenty tags in all, so the list has a ceiling of 20.
    for (int i = 0; i < 20; ++i) editor->addTag(QStringLiteral("text"));
    EXPECT_EQ(tags()->count(), 20);
}

TEST_F(EditorFixture, MovesAndRemovalsChangeTheRuleWithinTheList) {
    open();
    // Project moves from index 0 to 2 and the selection follows it.
    editor->moveTag(0, 2);
    EXPECT_EQ(fields(), (QStringList{"account", "date", "project", "segment", "time"}));
    EXPECT_EQ(tags()->currentRow(), 2);
    // Index 5 lies past the last of the five tags, and the order is left unchanged.
    editor->moveTag(1, 5);
    EXPECT_EQ(fields(), (QStringList{"account", "date", "project", "segment", "time"}));

    editor->removeTag(0);
    EXPECT_EQ(fields(), (QStringList{"date", "project", "segment", "time"}));
    EXPECT_TRUE(tagAction("account")->isEnabled());
    while (tags()->count() > 1) editor->removeTag(0);
    tags()->setCurrentRow(0);
    // Delete on the only remaining tag is refused: one tag stays and the error line says why.
    QTest::keyClick(tags(), Qt::Key_Delete);
    EXPECT_EQ(tags()->count(), 1);
    EXPECT_EQ(label("namingError")->text(), QStringLiteral("请至少保留一个命名标签。"));
}

TEST_F(EditorFixture, SelectedChipDecidesTheFormatRow) {
    open();
    auto* format = child<fluent::basicinput::ComboBox>("tagFormat");
    // Rows follow the default order, so row 3 is segment, with two formats.
    tags()->setCurrentRow(3);  // segment
    EXPECT_EQ(format->count(), 2);
    EXPECT_EQ(format->itemText(0), QStringLiteral("P001"));
    EXPECT_EQ(format->itemText(1), QStringLiteral("001"));
    EXPECT_TRUE(format->isEnabled());
    tags()->setCurrentRow(0);  // project
    EXPECT_FALSE(format->isEnabled());
    // The project tag has no format, so the format row is both disabled and hidden.
    EXPECT_FALSE(rowShown(format));
}

TEST_F(EditorFixture, DoubleClickOpensTheEditorOfTheTag) {
    open();
    editor->addTag(QStringLiteral("processing"));
    auto* advanced = child<QWidget>("namingAdvanced");
    tags()->setCurrentRow(5);
    // The processing tag's editor does not open the advanced section, while the time tag's at row
    // 4 does, and the toggle's text follows.
    editor->focusTagEditor(tags()->item(5));
    EXPECT_FALSE(rowShown(advanced));
    tags()->setCurrentRow(4);
    editor->focusTagEditor(tags()->item(4));
    EXPECT_TRUE(rowShown(advanced));
    EXPECT_EQ(child<QWidget>("namingAdvancedToggle")->property("text").toString(), QStringLiteral("收起高级设置"));
}

TEST_F(EditorFixture, SettingTheSameAccountTwiceRefreshesNothing) {
    open();
    editor->setAutomaticAccount(QString(), QStringLiteral("等待 Webcast Mate 更新账号名称"));
    EXPECT_TRUE(rowShown(label("cachedAccountInfo")));
    editor->showValidationError(QStringLiteral("保留"));
    // The same name and status as before change nothing, so the error set in between stays; a
    // different name refreshes and clears it.
    editor->setAutomaticAccount(QString(), QStringLiteral("等待 Webcast Mate 更新账号名称"));
    EXPECT_EQ(label("namingError")->text(), QStringLiteral("保留"));
    editor->setAutomaticAccount(QStringLiteral("主播"), QString());
    EXPECT_TRUE(label("namingError")->text().isEmpty());
    EXPECT_FALSE(rowShown(label("cachedAccountInfo")));
}

TEST_F(EditorFixture, TagMenuOpensRightAlignedUnderTheButton) {
    open();
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    auto* button = child<QWidget>("addTagMenu");
    tovask::ui::Menu* menu = editor->tagMenuForTesting();
    // The size hint is read before the menu opens, to compute where its right edge should meet the
    // button's.
    const QSize hint = menu->sizeHint();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EVENTUALLY(menu->isVisible(), 5000);
    EXPECT_EQ(menu->actions().size(), 8);
    // The kit's menu places its visible surface, not its shadow, at the point.
    const QPoint corner = button->mapToGlobal(QPoint(button->width() - hint.width(), button->height() + 4));
    EXPECT_EQ(menu->pos().x() + menu->shadowMargin(), corner.x());
    EXPECT_LE(menu->pos().y(), corner.y());
    // Vertically the menu may be raised by up to its shadow margin, so only a range is checked.
    EXPECT_GE(menu->pos().y() + menu->shadowMargin(), corner.y());
    menu->hide();
}

}  // namespace
