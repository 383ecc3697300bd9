/*
 * Converts between S-record files and byte images. g_sRecToBin streams the file in blocks through
 * an SRecordReader and returns the image and its start address. g_binToSRec formats the image with
 * an SRecordWriter and replaces the file through writeFileWhole. Both run inside guarded and
 * report only through the return value and optional out-parameters.
 */
#include "srecord_file.h"

#include "error_boundary.h"
#include "new_file.h"
#include "srecord_reader.h"
#include "srecord_writer.h"

#include <QFile>

namespace pxu {

namespace {

constexpr qint64 kReadBlock = 256 * 1024;

} // namespace

bool g_sRecToBin(const QString& fileName, QByteArray& image, qint32& startAddress,
                 QString* problem) {
    bool result = false;
    image.clear();
    // The outputs are reset before anything can fail, so a false return leaves an empty image and
    // -1.
    startAddress = -1;
    const auto tell = [problem](const QString& why) {
        if (problem)
            *problem = why;
    };
    guarded("modDownload", "g_sRecToBin", [&] {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            tell(QStringLiteral("cannot be opened: ") + file.errorString());
            return;
        }
        SRecordReader reader;
        // Room for the image is reserved from the file size before reading starts.
        reader.reserveForText(file.size());
        QByteArray block(kReadBlock, Qt::Uninitialized);
        // The loop ends when the reader fails, meets a terminator, or finishes at the end of the
        // file.
        while (reader.state() == SRecordReader::State::Reading) {
            const qint64 got = file.read(block.data(), block.size());
            if (got < 0) {
                tell(QStringLiteral("cannot be read: ") + file.errorString());
                return;
            }
            // At the end of the file, finish() reads a last unterminated line and fails if no
            // terminator came.
            if (got == 0)
                reader.finish();
            else
                reader.feed(QByteArrayView(block.constData(), got));
        }
        if (reader.state() != SRecordReader::State::Done) {
            tell(reader.errorString());
            return;
        }
        ByteImage read = reader.takeImage();
        image = std::move(read.bytes);
        // The start is the first data record's address, cast to qint32.
        startAddress = qint32(read.start);
        result = true;
    });
    return result;
}

bool g_binToSRec(const QByteArray& image, qint32 startAddress, const QString& format,
                 const QString& fileName, std::optional<FileWriteFailure>* unwritable) {
    bool result = false;
    guarded("modDownload", "g_binToSRec", [&] {
        const auto family = sRecordFamily(format);
        // An unknown format text returns false before anything is written.
        if (!family)
            return;
        const ByteImage bytes{quint32(startAddress), image};
        const SRecordWriter writer(*family);
        // An image too wide for the format returns false, and the file is left untouched.
        if (!writer.fits(bytes))
            return;
        // The old file stays until the new one is complete.
        const auto failure =
            writeFileWhole(fileName, [&](QIODevice& out) { return writer.write(bytes, out); });
        if (failure && unwritable)
            *unwritable = failure;
        // Also false when the writer callback returned false.
        result = !failure;
    });
    return result;
}

} // namespace pxu
