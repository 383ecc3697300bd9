/*
 * Builds the module overview from the info-block tables the main window read. g_show stores the
 * mask and values, picks a reference module and compares each cell of every masked cylinder module
 * with it. It then fills the grid model and writes the same table, with its differences, into the
 * main window's log. The grid's colour and tool-tip callbacks, set in the constructor, read
 * m_differing, so they reflect the last g_show. Selecting a cell opens the details of that value,
 * and cmdExit_Click hides the form and schedules it for deletion.
 */
#include "module_overview.h"

#include "bus/main_window_services.h"
#include "core/error_boundary.h"
#include "core/form_support.h"
#include "form_widgets.h"
#include "info_block_details.h"
#include "log_lines.h"
#include "module_overview_form.h"
#include "window_on_first_use.h"

#include <algorithm>

namespace pxu {

namespace {

constexpr const char* kObject = "frmModuleOverview";
// This column holds each module's own info-block CRC, so its values are not compared visibly when
// there is more than one module.
constexpr int kInfoBlockCrcColumn = 8;

void log(const QString& text) {
    mainWindowServices().addMessage(text);
}

// The grid's captions: the report's, and one for the date column the report leaves out.
QStringList gridCaptions() {
    QStringList captions;
    for (int c = 0; c < kInfoColumns; ++c)
        captions << reportColumnCaption(c);
    // Only column 4's caption differs from the report's; this needs kInfoColumns above 4.
    captions[4] = QStringLiteral("Date");
    return captions;
}

} // namespace

ModuleOverview::ModuleOverview(QObject* parent)
    : QObject(parent) {
    setObjectName(QString::fromLatin1(kObject));
    m_grid.setCellColour(
        [this](int row, int column) { return tdbModuleInfo_FetchCellStyle(row, column); });
    m_grid.setCellToolTip([this](int row, int column) { return differenceText(row, column); });
}

ModuleOverviewForm* ModuleOverview::form() const {
    return m_form;
}

ModuleOverview::~ModuleOverview() {
    // m_form is a QPointer, so after the form was deleted elsewhere data() is null and nothing is
    // deleted twice.
    delete m_form.data();
}

bool ModuleOverview::cellEqual(int row, int column) const {
    // A cell outside the grid counts as not equal, and differingModules returns an empty list for
    // it.
    if (row < 0 || row >= kInfoRows || column < 0 || column >= kInfoColumns)
        return false;
    return m_differing[row][column].isEmpty();
}

QList<int> ModuleOverview::differingModules(int row, int column) const {
    if (row < 0 || row >= kInfoRows || column < 0 || column >= kInfoColumns)
        return {};
    return m_differing[row][column];
}

QString ModuleOverview::differenceText(int row, int column) const {
    if (cellEqual(row, column))
        return {};
    QStringList modules;
    for (const int m : differingModules(row, column))
        modules << QString::number(m);
    return QStringLiteral("not equal on PXU ") + modules.join(QStringLiteral(", ")) +
           QStringLiteral(" (reference PXU ") + QString::number(m_reference) + u')';
}

QString ModuleOverview::cellText(int row, int column) const {
    return m_grid.text(row, column);
}

void ModuleOverview::g_show(const ModuleMask& mask, const ModuleInfoValues& values) {
    guarded(kObject, "g_show", [&] {
        m_mask = mask;
        m_values = values;
        // Differences from the previous call are cleared before new ones are collected.
        m_differing = {};

        m_moduleCount = 0;
        for (int m = 0; m < kModuleCount; ++m)
            m_moduleCount += m_mask[m] ? 1 : 0;
        // The spare module differs from the cylinders by design: a cylinder is the
        // reference whenever there is one.
        m_reference = 0;
        // The reference is the lowest masked cylinder, and module 0 only when no cylinder is
        // masked; for example, mask {0, 3, 5} gives reference 3.
        for (int m = 1; m < kModuleCount; ++m) {
            if (m_mask[m]) {
                m_reference = m;
                break;
            }
        }
        const ModuleInfoRows& reference = m_values[m_reference];

        log(logClosingLine());
        log(QStringLiteral("Infoblock values:"));
        log(QStringLiteral("      * = value is not equal on all Modules"));
        QString header = QStringLiteral("   ");
        for (int c = 0; c < kInfoColumns; ++c)
            header += reportColumnCaption(c).leftJustified(reportColumnWidth(c));
        log(header);

        QList<QStringList> cells;
        for (int r = 0; r < kInfoRows; ++r) {
            QString line = QStringLiteral("   ");
            QStringList row;
            for (int c = 0; c < kInfoColumns; ++c) {
                // Values that belong to each module alone are not worth showing for one.
                const bool own =
                    c == kInfoBlockCrcColumn ||
                    (reference[r][0] == QLatin1String("Hardware") && c > kInfoBlockCrcColumn);
                // With two or more modules, the CRC column and the "Hardware" row's later columns
                // show "***"; with a single module they show the reference's value.
                const QString text =
                    m_moduleCount >= 2 && own ? QStringLiteral("***") : reference[r][c];
                row << text;
                // Module 0 is never compared. For example, if modules 2 and 5 differ at (r, c),
                // m_differing[r][c] becomes {2, 5} and the log cell gets a leading '*'.
                for (int m = 1; m < kModuleCount; ++m) {
                    if (m_mask[m] && m_values[m][r][c] != reference[r][c])
                        m_differing[r][c] << m;
                }
                const bool equal = m_differing[r][c].isEmpty();
                const QString reportText = equal ? text : QLatin1Char('*') + text;
                // A column with report width 0 stays in the grid but is left out of the log line.
                if (reportColumnWidth(c) > 0)
                    line += reportText.leftJustified(reportColumnWidth(c));
            }
            cells << row;
            log(line);
        }
        const QStringList captions = gridCaptions();
        m_grid.setCells(cells, captions);
        logDifferences(cells, captions);

        log(logClosingLine());
        m_loaded = true;
        if (widgetsAvailable()) {
            if (!m_form)
                m_form = new ModuleOverviewForm(*this); // deleted by the unload
            showInFront(*m_form);
        }
    });
}

void ModuleOverview::logDifferences(const QList<QStringList>& cells, const QStringList& captions) {
    // A module whose blocks could not be read differs everywhere: one line says so, in place
    // of a line for each of its values.
    const auto unread = [this](int m) {
        // A module counts as unread only when every value in every row is empty, as the main
        // window leaves it after a failed upload.
        for (const auto& row : m_values[m]) {
            for (const QString& value : row) {
                if (!value.isEmpty())
                    return false;
            }
        }
        return true;
    };
    QList<int> unreadModules;
    for (int m = 1; m < kModuleCount; ++m) {
        if (m_mask[m] && unread(m))
            unreadModules << m;
    }
    // Against a reference that read nothing every other module differs: the reference's own
    // line says it all.
    const bool referenceUnread = unreadModules.contains(m_reference);
    // Values of each module alone ("***") differ anyway.
    for (int r = 0; r < kInfoRows && !referenceUnread; ++r) {
        // Column 0 holds the section name, so the comparison starts at column 1.
        for (int c = 1; c < kInfoColumns; ++c) {
            const QList<int>& differing = m_differing[r][c];
            // all_of is true for an empty list, so agreeing cells log nothing. A cell that differs
            // only on unread modules is covered by those modules' own lines.
            const bool onlyUnread = std::all_of(differing.cbegin(), differing.cend(),
                                                [&](int m) { return unreadModules.contains(m); });
            if (!onlyUnread && cells[r][c] != QLatin1String("***"))
                log(QStringLiteral("   ") + cells[r][0] + QStringLiteral(" / ") + captions[c] +
                    QStringLiteral(": ") + differenceText(r, c));
        }
    }
    for (const int m : unreadModules)
        log(QStringLiteral("   PXU ") + QString::number(m) +
            QStringLiteral(": nothing read, every value not equal"));
}

int ModuleOverview::tdbModuleInfo_FetchCellStyle(int row, int column) const {
    const QString text = cellText(row, column);
    // The checks run in order: the name column, then "---", then "***" or equal cells, then the
    // two display rows. Only a differing cell outside those rows turns red.
    if (column == 0)
        return kColourButtonFace;
    if (text == QLatin1String("---"))
        return kColourAppWorkspace;
    if (text == QLatin1String("***") || cellEqual(row, column))
        return kColourButtonFace;
    // The rows modUpload::getDisplayIndex gives for 2 and 1 never turn red, even when they differ.
    if (row == modUpload::getDisplayIndex(2) || row == modUpload::getDisplayIndex(1))
        return kColourAppWorkspace;
    return kColourRed;
}

void ModuleOverview::tdbModuleInfo_RowColChange(int row, int column) {
    guarded(kObject, "tdbModuleInfo_RowColChange", [&] {
        m_selectedRow = row;
        m_selectedColumn = column;
        showDetailView();
    });
}

void ModuleOverview::showDetailView() {
    guarded(kObject, "showDetailView", [&] {
        const QString caption = cellText(m_selectedRow, 0) + QStringLiteral(" : ") +
                                m_grid.headerData(m_selectedColumn, Qt::Horizontal).toString();
        // Selecting a section name in column 0 opens no details.
        if (m_selectedColumn > 0)
            frmInfoBlockDetails().g_show(m_selectedRow, m_selectedColumn, m_values, m_mask,
                                         caption);
    });
}

void ModuleOverview::cmdExit_Click() {
    guarded(kObject, "cmdExit_Click", [&] {
        // The pointer is reset after deleteLater, so the next g_show creates a new form.
        m_loaded = false;
        if (m_form) {
            m_form->hide();
            m_form->deleteLater();
            m_form = nullptr;
        }
    });
}

ModuleOverview& frmModuleOverview() {
    // cmdExit_Click is handed over as the unload for this window.
    return windowOnFirstUse(UnloadSlot::moduleOverview, &ModuleOverview::cmdExit_Click);
}

} // namespace pxu
