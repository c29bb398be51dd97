/*
 * Builds a framed card on the recording page that shows a sample file name for the naming rule, a
 * helper note under it and the edit button, which is exposed through editButton() for the owner to
 * connect. The constructor lays out the heading row, the selectable preview label and the note
 * label, then calls refresh() with the default rule and no account status, so the card shows a
 * sample before the owner pushes the real rule. Each later refresh() recomputes the whole card
 * from the rule it is given, and keeps nothing between calls.
 */
#include "app/window/naming_summary.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/recording/naming/naming_validation.h"
#include "app/window/button.h"
#include "app/window/naming_widgets.h"

namespace tovask::materials {

NamingSummary::NamingSummary(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("namingPreview"));
    setStyleSheet(namingStyleSheet());
    auto* layout = new QVBoxLayout(this);
    // The 12 px margins and 8 px spacing match the card's 10 px rounded border set by the naming
    // style sheet through the "namingPreview" object name.
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->addWidget(namingRoleLabel(QStringLiteral("文件名效果"), QStringLiteral("heading")));
    header->addStretch();
    m_editButton = new ui::Button(QStringLiteral("修改规则"));
    m_editButton->setObjectName(QStringLiteral("editNamingRule"));
    header->addWidget(m_editButton);
    layout->addLayout(header);

    m_previewLabel = new QLabel;
    m_previewLabel->setObjectName(QStringLiteral("filenamePreview"));
    m_previewLabel->setWordWrap(true);
    m_previewLabel->setTextFormat(Qt::PlainText);
    m_previewLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Long names wrap instead of widening the page.
    m_previewLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_previewLabel);

    m_noteLabel = namingRoleLabel(QString(), QStringLiteral("helper"));
    m_noteLabel->setObjectName(QStringLiteral("namingSummaryNote"));
    layout->addWidget(m_noteLabel);

    // An empty status never reaches the note line, so only the rule's own note appears at first.
    refresh(defaultNamingConfig(), QString());
}

NamingSummary::~NamingSummary() = default;

void NamingSummary::refresh(const NamingConfig& config, const QString& accountStatus) {
    // The sample time is fixed, so the preview changes only with the rule, never with the clock.
    const NamingPreview preview = namingSummaryPreview(config, DateTime::parseIso("2026-10-02T22:01:22+08:00"));
    QString note = QString::fromStdString(preview.note);
    // The status is added only when the rule needs an automatic account and the caller passed a
    // status; for status "A" and note "B" the note becomes "A · B", and with no rule note it is
    // just "A".
    if (needsAutomaticAccount(config) && !accountStatus.isEmpty())
        note = note.isEmpty() ? accountStatus : accountStatus + QStringLiteral(" · ") + note;
    m_previewLabel->setText(QString::fromStdString(preview.fileName));
    m_noteLabel->setText(note);
    // An empty note is hidden rather than left as a blank line in the card.
    m_noteLabel->setVisible(!note.isEmpty());
    // The tooltip tells the user whether the shown name follows the rule's sample time or is only
    // a default example.
    m_previewLabel->setToolTip(namingEnabled(config)
                                   ? QStringLiteral("示例：2026-10-02 22:01:22，第 1 段；实际沿用录像格式。")
                                   : QStringLiteral("默认文件名示例；实际日期、时间和扩展名由 Webcast Mate 决定。"));
}

}  // namespace tovask::materials
