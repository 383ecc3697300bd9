#include "biff_shared_strings.h"

#include "worksheet.h"

namespace pxu::xlsx {

std::optional<QStringList> readSharedStrings(BiffContinuedData data, QString& problem) {
    const QString broken = QStringLiteral("its list of texts is broken");
    // The number of the cells that name a text, then the number of the texts.
    const std::optional<quint32> count = data.skip(4) ? data.u32() : std::nullopt;
    if (!count) {
        problem = broken;
        return std::nullopt;
    }
    QStringList texts;
    // A list that says it holds more than it does ends with its last text; a cell that names
    // one beyond is damaged.
    while (quint32(texts.size()) < *count && !data.atEnd()) {
        // A text no cell names is held for nothing; more than cells can name, for no workbook.
        if (texts.size() == kMaxWorkbookCells) {
            problem =
                QStringLiteral("its list of texts holds more than %1 texts").arg(kMaxWorkbookCells);
            return std::nullopt;
        }
        std::optional<QString> text =
            data.text(BiffContinuedData::Length::Word, BiffContinuedData::Extras::RunsAndPhonetics);
        if (!text) {
            problem = broken;
            return std::nullopt;
        }
        texts.append(std::move(*text));
    }
    return texts;
}

} // namespace pxu::xlsx
