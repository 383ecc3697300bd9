#include "zip_archive.h"

#include <QFile>
#include <zip.h>

namespace pxu::xlsx {

namespace {

// No signal list's parts together come near this, however often a part is read: a larger
// sum is a broken or hostile file, whose parts might each be small when packed.
constexpr zip_uint64_t kMaxUnpackedSize = 256u * 1024 * 1024;

QString libzipError(zip_error_t* error) {
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

} // namespace

void ZipArchive::Closer::operator()(zip* archive) const {
    zip_discard(archive);
}

ZipArchive::ZipArchive() = default;
ZipArchive::~ZipArchive() = default;

bool ZipArchive::open(const QString& path) {
    m_archive.reset();
    m_unpacked = 0;
    int code = 0;
    zip* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        m_lastError = libzipError(&error);
        zip_error_fini(&error);
        return false;
    }
    m_archive.reset(archive);
    // Found by name once: a package of many entries is not searched again for each part read.
    m_entries.clear();
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* entry = zip_get_name(archive, zip_uint64_t(i), 0);
        const QString key = entry ? QString::fromUtf8(entry).toCaseFolded() : QString();
        if (entry && !m_entries.contains(key))
            m_entries.insert(key, quint64(i));
    }
    return true;
}

bool ZipArchive::contains(const QString& name) const {
    return m_archive && m_entries.contains(name.toCaseFolded());
}

std::optional<QByteArray> ZipArchive::read(const QString& name) {
    if (!m_archive)
        return std::nullopt;
    const auto entry = m_entries.constFind(name.toCaseFolded());
    if (entry == m_entries.cend()) {
        m_lastError = QStringLiteral("%1: the package holds no such part").arg(name);
        return std::nullopt;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_archive.get(), *entry, 0, &stat) != 0) {
        m_lastError =
            QStringLiteral("%1: %2").arg(name, libzipError(zip_get_error(m_archive.get())));
        return std::nullopt;
    }
    const zip_uint64_t left = kMaxUnpackedSize - m_unpacked;
    const QString tooLarge = QStringLiteral("%1: the workbook's parts unpack to more than %2 MB")
                                 .arg(name)
                                 .arg(kMaxUnpackedSize >> 20);
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > left) {
        m_lastError = tooLarge;
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(m_archive.get(), stat.index, 0);
    if (!file) {
        m_lastError =
            QStringLiteral("%1: %2").arg(name, libzipError(zip_get_error(m_archive.get())));
        return std::nullopt;
    }
    // Read to the end rather than trusting the size the directory states.
    QByteArray content;
    char buffer[65536];
    zip_int64_t got = 0;
    while ((got = zip_fread(file, buffer, sizeof buffer)) > 0 &&
           zip_uint64_t(content.size()) + zip_uint64_t(got) <= left)
        content.append(buffer, qsizetype(got));
    m_unpacked += zip_uint64_t(content.size());
    if (got != 0) {
        m_lastError =
            got < 0 ? QStringLiteral("%1: %2").arg(name, libzipError(zip_file_get_error(file)))
                    : tooLarge;
        zip_fclose(file);
        return std::nullopt;
    }
    zip_fclose(file);
    return content;
}

} // namespace pxu::xlsx
