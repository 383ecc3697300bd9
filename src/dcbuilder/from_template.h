#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace pxu::dc {

// What a reading of an image into a template took from the template rather than from the
// image: what the reconstruction says after its last step, since a template is made from
// whichever plant version was newest where it was made.
struct FromTemplate {
    // Columns of the symbol rows of one class that no field of the image gave; the groups
    // of those rows where the class's rows differ in them.
    struct Columns {
        QString table;
        QString cls;
        QStringList groups;
        QStringList columns;
    };
    // A number of two readings (FF FF: -1 or 65535) that Min and Max as the template holds
    // them decided, the image not carrying them.
    struct Reading {
        QString symbol;
        QString column;
        qint64 taken = 0;
        qint64 other = 0;
    };

    std::vector<Columns> columns;
    QStringList unreached; // symbols of which the image gives nothing
    std::vector<Reading> readings;

    // The block of lines that tells it, the template named by its file name.
    QStringList lines(const QString& templateName) const;
};

} // namespace pxu::dc
