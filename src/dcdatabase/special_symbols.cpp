/*
 * Reads and writes the plant and software information held in the dcEnums table, for one job. An
 * alias is resolved to a symbol name, with the job's pending aliases tried first. A number lives
 * in the one row under that name. A text is spread four characters a row over the rows named
 * symbol1, symbol2 and onward, up to the first missing one and at most eight. Setters write
 * through editRow only when the stored value differs, and then set m_changed. They report each
 * item to the sink and fail the job on values that cannot be stored. copyPlantInfos feeds the
 * plantInfo table through these setters; setSwInfos and setDcVersion take constants of the last
 * source scan and the application image's CRC.
 */
#include "special_symbols.h"

#include "core/byte_conversions.h"
#include "core/config_items.h"
#include "core/error.h"
#include "core/file_names.h"
#include "core/sprintf.h"
#include "core/srecord_file.h"
#include "dc_schema.h"
#include "number_text.h"
#include "platform/crc/crc.h"

namespace pxu::dc {

namespace {

// Eight rows of four characters give a text at most 32 characters long.
constexpr int kTextRows = 8;
constexpr int kCharsPerRow = 4;
// The application image the CRC is taken from.
const QString kApplicationFile = QStringLiteral("PXU_application.s19");

// Names match without letter case; with several rows of one name, the one with the smallest id is
// used.
const QString kSymbolsBySql = QStringLiteral("SELECT * FROM dcEnums WHERE name = ? COLLATE NOCASE "
                                             "ORDER BY id");

QString rowName(const QString& symbol, int k) {
    // Example: symbol "HULL" and k 3 give "HULL3".
    return symbol + QString::number(k);
}

qint32 storedLong(const db::Recordset& rs) {
    const QVariant v = rs.value(col::value);
    // An empty or unparsable value fails the job, naming the row.
    if (v.isNull())
        failJob(sprintf(QStringLiteral("{*}: the value is empty."), rs.text(col::name)));
    const auto number = longFromText(v.toString());
    if (!number)
        failJob(sprintf(QStringLiteral("{*}: the value '{*}' is no number."), rs.text(col::name),
                        v.toString()));
    return *number;
}

// One row's four characters as its value; a character the row cannot hold fails the job.
// Modules and the reading back take 7 bits of each character: a code of 128 or more would
// come back as another character, and in a row's fourth place overflows the row.
qint32 groupValue(const QString& chars, const QString& label, const QString& text) {
    for (const QChar c : chars) {
        if (c.unicode() >= 0x80)
            failJob(sprintf(QStringLiteral("{*}'{*}' cannot be stored: '{*}' has a code of 128 or "
                                           "more, and the modules read 7 bits of a character."),
                            label, text, QString(c)));
    }
    // A group shorter than four characters happens past the end of the text, where mid gives fewer
    // or no characters.
    return g_asciiTolng(chars);
}

// The value of a constant of the last scan; nothing when the scan found none.
std::optional<QString> scannedConstant(DcJob& job, const QString& name) {
    // A missing sourceScan table is treated as a missing constant. The constant's value is the id
    // column of its scanned row.
    const auto rs = job.trySelect(
        QStringLiteral("SELECT id FROM sourceScan WHERE name = ? COLLATE NOCASE"), {name});
    if (!rs || rs->eof())
        return std::nullopt;
    return rs->text(0);
}

bool storedDiffers(const db::Recordset& rs, qint32 value) {
    const QVariant v = rs.value(col::value);
    // An empty or unparsable stored value counts as different, so it gets overwritten.
    const auto stored = v.isNull() ? std::nullopt : longFromText(v.toString());
    return !stored || *stored != value;
}

} // namespace

bool SpecialSymbols::symbolTableUsable() {
    // Usable means the table can be queried and has at least one row.
    const auto rs = m_job.trySelect(QStringLiteral("SELECT id FROM dcEnums LIMIT 1"));
    return rs && !rs->eof();
}

QString SpecialSymbols::symbolOf(const QString& aliasName) {
    // An alias entered earlier in the running job and not yet written is found here before the
    // stored aliases.
    if (m_pending) {
        if (const auto symbol = m_pending->symbolOf(aliasName))
            return *symbol;
    }
    return g_getSymbolName(aliasName);
}

QString SpecialSymbols::getString(const QString& aliasName, int* capacity) {
    // Capacity starts at 0 and grows by four per row read. Example: rows S1 to S3 give 12 and the
    // three decoded groups joined together.
    if (capacity)
        *capacity = 0;
    if (!symbolTableUsable()) {
        m_sink.addMessage(
            QStringLiteral("      No entry in dc-table -> Plant-Infos not set in DC!"));
        return {};
    }
    const QString symbol = symbolOf(aliasName);
    QString text;
    // Reading stops at the first missing row, so a gap hides every later row.
    for (int k = 1; k <= kTextRows; ++k) {
        const auto rs = m_job.select(kSymbolsBySql, {rowName(symbol, k)});
        if (rs->eof())
            break;
        text += g_lngToAscii(storedLong(*rs));
        if (capacity)
            *capacity += kCharsPerRow;
    }
    return text;
}

QString SpecialSymbols::getLong(const QString& aliasName, const QString& format) {
    if (!symbolTableUsable()) {
        m_sink.addMessage(QStringLiteral("      No entry in dc-table"));
        return {};
    }
    const QString symbol = symbolOf(aliasName);
    if (symbol.isEmpty()) {
        m_sink.addMessage(sprintf(QStringLiteral("      Symbol {*} not found"), aliasName));
        return {};
    }
    const auto rs = m_job.select(kSymbolsBySql, {symbol});
    if (rs->eof()) {
        m_sink.addMessage(sprintf(QStringLiteral("      {*}: Parameter not found in DC!"), symbol));
        return {};
    }
    // An empty value gives an empty result without a message, unlike a missing symbol or row.
    if (rs->value(col::value).isNull())
        return {};
    return formatNumber(storedLong(*rs), format);
}

void SpecialSymbols::setString(const QString& value, const QString& aliasName, QString& label) {
    if (!symbolTableUsable()) {
        m_sink.addMessage(
            QStringLiteral("      No entry in dc-table -> Plant-Infos not set in DC!"));
        return;
    }
    const QString symbol = symbolOf(aliasName);
    // The label defaults to "symbol = " and is handed back, so the caller can reuse it.
    if (label.isEmpty())
        label = symbol + QStringLiteral(" = ");

    // The rows S1, S2, ... up to the first missing one, and what each is to hold; a
    // character that does not fit its row fails here, before anything is written.
    std::vector<std::unique_ptr<db::Recordset>> rows;
    std::vector<qint32> groups;
    for (int k = 1; k <= kTextRows; ++k) {
        auto rs = m_job.select(kSymbolsBySql, {rowName(symbol, k)});
        if (rs->eof())
            break;
        // Example: for 14 characters and rows S1 to S4, the rows hold characters 1–4, 5–8, 9–12
        // and 13–14; with fewer characters, trailing rows get empty groups.
        groups.push_back(groupValue(value.mid((k - 1) * kCharsPerRow, kCharsPerRow), label, value));
        rows.push_back(std::move(rs));
    }
    // Without rows nothing is written, but the label and value are still listed below.
    if (rows.empty())
        m_sink.addMessage(
            sprintf(QStringLiteral("      {*}Parameter {*} not found in DC!"), label, symbol));
    for (size_t i = 0; i < rows.size(); ++i) {
        if (storedDiffers(*rows[i], groups[i])) {
            editRow(*rows[i], {{col::value, groups[i]}});
            m_changed = true;
        }
    }
    m_sink.addMessage(sprintf(QStringLiteral("      {*}{*}"), label, value));
    // Example: three rows and a 14-character value give a capacity of 12, so the message shows the
    // first 12 characters.
    const qsizetype capacity = qsizetype(rows.size()) * kCharsPerRow;
    if (!rows.empty() && value.size() > capacity)
        m_sink.addMessage(sprintf(QStringLiteral("      {*}cut to {*} characters: {*}"), label,
                                  capacity, value.left(capacity)));
}

void SpecialSymbols::setLong(const QString& value, const QString& aliasName, QString& label,
                             const QString& format, bool showHex) {
    if (!symbolTableUsable()) {
        m_sink.addMessage(
            QStringLiteral("      No entries in dc-table -> Plant-Infos not set in DC!"));
        return;
    }
    const QString symbol = symbolOf(aliasName);
    if (symbol.isEmpty()) {
        m_sink.addMessage(
            sprintf(QStringLiteral("      {*}Symbol {*} not found"), label, aliasName));
        return;
    }
    if (label.isEmpty())
        label = symbol + QStringLiteral(" = ");

    // Parsed before the lookup, so a missing row only reports while a found row with a non-number
    // fails the job.
    const auto number = longFromText(value);
    const auto rs = m_job.select(kSymbolsBySql, {symbol});
    if (rs->eof()) {
        m_sink.addMessage(sprintf(QStringLiteral("      {*}: Parameter not found in DC!"), symbol));
    } else {
        if (!number)
            failJob(sprintf(QStringLiteral("{*}'{*}' is no number."), label, value));
        if (storedDiffers(*rs, *number)) {
            editRow(*rs, {{col::value, *number}});
            m_changed = true;
        }
    }

    QString hexPart;
    // The hex part shows the low 16 bits as four upper-case digits, e.g. 4660 gives "  /  0x1234".
    if (showHex && number)
        hexPart = QStringLiteral("  /  0x") +
                  QString::number(quint16(*number), 16).toUpper().rightJustified(4, u'0');
    QString shown = value;
    if (number) {
        // The bootloader version is stored times 100 and shown divided: 123 is formatted from
        // 1.23. A value that is no number is shown as typed.
        const double v = aliasName == alias::bootloaderVersion ? *number / 100.0 : *number;
        shown = formatNumber(v, format);
    }
    m_sink.addMessage(sprintf(QStringLiteral("      {*}{*}{*}"), label, shown, hexPart));
}

bool SpecialSymbols::copyPlantInfos() {
    // Only the first plantInfo row is read; no table or no row returns false without changing
    // anything.
    const auto rs = m_job.trySelect(QStringLiteral("SELECT * FROM plantInfo"));
    if (!rs || rs->eof())
        return false;
    // An empty field leaves its symbol as it is: the user can still set it in the builder.
    const auto field = [&](QLatin1String column, QLatin1String aliasName) {
        const QVariant v = rs->value(QString(column));
        // A missing column and a blank or whitespace-only field both count as empty.
        if (rs->fieldIndex(column) >= 0 && !v.isNull() && !v.toString().trimmed().isEmpty())
            return std::optional<QString>(v.toString());
        const QString line = sprintf(QStringLiteral("      plantInfo: the field {*} is empty, {*} "
                                                    "stays as it is"),
                                     QString(column), symbolOf(aliasName));
        m_sink.addMessage(line);
        // The same line goes to the sink and to m_emptyFields, so the caller can list the skipped
        // items later.
        m_emptyFields << line;
        return std::optional<QString>();
    };
    QString label;
    const auto text = [&](QLatin1String column, QLatin1String aliasName) {
        // Cleared before each item, so each one gets its own default label from its symbol.
        label.clear();
        if (const auto value = field(column, aliasName))
            setString(*value, aliasName, label);
    };
    const auto number = [&](QLatin1String column, QLatin1String aliasName) {
        label.clear();
        if (const auto value = field(column, aliasName))
            setLong(*value, aliasName, label, {}, false);
    };
    text(col::engineType, alias::engineType);
    text(col::manufacNo, alias::manufacNo);
    text(col::hullNo, alias::hullNo);
    // Older tables lack this column or leave it empty: the item is skipped without a word.
    if (!rs->text(col::epiDbNo).trimmed().isEmpty())
        text(col::epiDbNo, alias::epiDbNo);
    number(col::swVersion, alias::swVersion);
    number(col::build, alias::build);
    number(col::developerNo, alias::developerNo);
    // The bootloader column goes through setLong, whose display divides it by 100.
    number(col::bootloader, alias::bootloaderVersion);
    text(col::imoSwNo, alias::imoSwNo);
    return true;
}

SwInfoOutcome SpecialSymbols::setSwInfos(const QString& sourceFolder) {
    // A flag is cleared when its scanned constant is missing.
    SwInfoOutcome outcome;
    m_sink.addMessage(QStringLiteral("   Write SW-Infos"));
    QString label;
    if (const auto v = scannedConstant(m_job, QStringLiteral("APPL_VERSION"))) {
        setLong(*v, alias::swVersion, label, {}, false);
    } else {
        m_sink.addMessage(QStringLiteral("      SW-version not found -> check datacontainer.h!"));
        outcome.swVersionFound = false;
    }
    label.clear();
    if (const auto v = scannedConstant(m_job, QStringLiteral("APPL_DEVELOPER_NO"))) {
        setLong(*v, alias::developerNo, label, {}, false);
    } else {
        m_sink.addMessage(
            QStringLiteral("      SW-developer-number not found -> check datacontainer.h!"));
        outcome.developerNoFound = false;
    }

    // The image is looked up in the given folder under any letter case.
    const QString found = existingIgnoringCase(sourceFolder, kApplicationFile);
    QByteArray image;
    qint32 start = 0;
    QString why;
    // A missing file and one that cannot be converted give the same first message; only the second
    // case adds the converter's reason.
    if (found.isEmpty() || !g_sRecToBin(g_fullName(sourceFolder, found), image, start, &why)) {
        m_sink.addMessage(QStringLiteral(
            "      PXU_application.s19 not found -> Appl-CRC cannot be calculated!"));
        // A file that is there but no S-record file is not missing: what is wrong with it.
        if (!found.isEmpty())
            m_sink.addMessage(QStringLiteral("         ") + found + QStringLiteral(": ") + why);
    } else {
        // 0 to 65535, as the group CRCs beside it are stored and read back.
        const quint16 crc = quint16(CrcCalculation(image.constData(), qint32(image.size()), 0));
        label.clear();
        // The CRC goes through setLong as decimal text with showHex, so the message shows it in
        // both forms.
        setLong(QString::number(crc), alias::crcFirstApplication, label, {}, true);
    }
    return outcome;
}

void SpecialSymbols::setDcVersion() {
    // The value comes from the scan; the target is the dcVersion row of the dcBinFile layout, not
    // a dcEnums symbol.
    const auto constant = scannedConstant(m_job, QStringLiteral("DAT_DC_VERSION"));
    if (!constant) {
        m_sink.addMessage(QStringLiteral("   DC-version not found -> check datacontainer.h!"));
        return;
    }
    const auto layout = m_job.trySelect(
        QStringLiteral("SELECT * FROM dcBinFile WHERE content = 'dcVersion' COLLATE NOCASE"));
    if (!layout || layout->eof()) {
        m_sink.addMessage(QStringLiteral("   dcVersion not found -> check PXUdatacontainer.mdb!"));
        return;
    }
    // Both the scanned constant and the stored value must be numbers, or the job fails.
    const auto dcVersion = longFromText(*constant);
    if (!dcVersion)
        failJob(sprintf(QStringLiteral("DAT_DC_VERSION: '{*}' is no number."), *constant));
    const auto stored = longFromText(layout->text(col::value));
    if (!stored)
        failJob(sprintf(QStringLiteral("dcBinFile, step {*}: the value '{*}' of dcVersion is no "
                                       "number."),
                        layout->text(col::step), layout->text(col::value)));
    // Stored as decimal text, and only when the numbers differ.
    if (*stored != *dcVersion)
        editRow(*layout, {{col::value, QString::number(*dcVersion)}});
    m_sink.addMessage(sprintf(QStringLiteral("   Write DC-version {*} into DC"), *dcVersion));
    m_sink.addMessage(QStringLiteral(" "));
}

} // namespace pxu::dc
