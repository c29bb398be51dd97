// MultiSelectComboBox scenarios: the closed face with placeholder, joined texts,
// the count pill and disabled; and the drop-down open with search and select-all.

#include <QFile>
#include <QFontDatabase>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "kit/basicinput/combobox/multi_select_combo_box.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::basicinput::MultiSelectComboBox;

namespace {

QStandardItemModel* tagModel(QObject* parent) {
    auto* model = new QStandardItemModel(parent);
    for (const char* t :
         {"Gameplay", "Tutorial", "Live", "Interview", "Highlights", "Music", "Behind the scenes", "Announcement"})
        model->appendRow(new QStandardItem(QString::fromLatin1(t)));
    model->item(5)->setEnabled(false);
    return model;
}

// The joining comma (U+3001) is outside the kit's Latin faces; the
// application's typeface (linked into kit-shot with the update dialog) is the
// fall-back the product itself has.
void loadCjkFallback() {
    static const bool loaded =
        QFile::exists(QStringLiteral(":/tovask/fonts/MiSans-Regular.otf")) &&
        QFontDatabase::addApplicationFont(QStringLiteral(":/tovask/fonts/MiSans-Regular.otf")) >= 0;
    (void)loaded;
}

MultiSelectComboBox* box(QWidget* parent, const QList<int>& rows) {
    loadCjkFallback();
    auto* b = new MultiSelectComboBox(parent);
    b->setFocusPolicy(Qt::ClickFocus);
    b->setPlaceholderText(QStringLiteral("Choose tags"));
    b->setModel(tagModel(b));
    b->setSelectedRows(rows);
    b->setFixedWidth(260);
    return b;
}

}  // namespace

KIT_SHOT_SCENARIO(multiSelectClosed, "multi-select-combo-box/closed",
                  "MultiSelectComboBox: placeholder, two texts joined, a count pill, disabled") {
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(box(w, {}));
    layout->addWidget(box(w, {0, 2}));
    layout->addWidget(box(w, {0, 1, 3, 4, 6}));
    MultiSelectComboBox* disabled = box(w, {1});
    disabled->setEnabled(false);
    layout->addWidget(disabled);
    return w;
}

KIT_SHOT_SCENARIO(multiSelectOpen, "multi-select-combo-box/open",
                  "MultiSelectComboBox open: search field, partial select-all, six of eight rows, one disabled") {
    auto* w = new QWidget;
    w->setFixedSize(320, 440);
    MultiSelectComboBox* b = box(w, {0, 2});
    b->setSearchEnabled(true);
    b->setSearchPlaceholderText(QStringLiteral("Search tags"));
    b->move(10, 10);
    QTimer::singleShot(0, b, [b] { b->open(); });
    return w;
}
