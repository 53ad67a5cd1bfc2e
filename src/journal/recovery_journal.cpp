#include "journal/recovery_journal.h"

#include "model/settings_field.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <utility>

namespace {

// "TBJN". The header is the magic, the version and the payload's size; the payload's checksum
// follows the payload.
constexpr quint32 journalMagic = 0x54424A4E;
constexpr quint32 journalVersion = 1;
constexpr qint64 headerSize = 4 + 4 + 8;
constexpr qint64 checksumSize = 8;
constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_2;
// Far beyond any file, and small enough that sums of row counts cannot overflow.
constexpr qint64 maxRows = qint64(1) << 48;
constexpr int teaFieldCount = 2;

// What each item takes at the least in the payload, to hold counts against the bytes left.
constexpr qint64 runBytes = 8 + 8;
constexpr qint64 cellBytes = 8 + 4 + 4;

QString journalSuffix() {
    return QStringLiteral(".journal");
}

// Runs go in blocks of big-endian numbers, the bytes QDataStream would write one at a time: a
// million runs would otherwise cost a call each.
void writeRuns(QDataStream &out, const std::vector<OriginRun> &runs) {
    out << quint64(runs.size());
    constexpr size_t runsPerBlock = 4096;
    char block[runsPerBlock * runBytes];
    for (size_t first = 0; first < runs.size(); first += runsPerBlock) {
        const size_t count = std::min(runsPerBlock, runs.size() - first);
        char *at = block;
        for (size_t i = first; i < first + count; ++i, at += runBytes) {
            qToBigEndian<qint64>(runs[i].start, at);
            qToBigEndian<qint64>(runs[i].length, at + 8);
        }
        out.writeRawData(block, int(count * runBytes));
    }
}

void writeCells(QDataStream &out, const std::vector<JournalContent::Cell> &cells) {
    out << quint64(cells.size());
    for (const JournalContent::Cell &cell : cells)
        out << qint64(cell.row) << qint32(cell.field) << cell.text;
}

// Reads the payload and gives up at the first thing out of place; a count is never believed
// beyond the bytes that could hold it.
class PayloadReader {
public:
    explicit PayloadReader(const QByteArray &payload) : _payload(payload), _in(payload) {
        _in.setVersion(streamVersion);
    }

    bool ok() const { return _ok && _in.status() == QDataStream::Ok; }
    bool atEnd() const { return _in.device()->bytesAvailable() == 0; }

    template <typename T> T number() {
        T value{};
        _in >> value;
        return value;
    }

    QString text() {
        // A null text is written as 0xFFFFFFFF, any other as its count of UTF-16 bytes.
        const QByteArray size = _in.device()->peek(4);
        if (size.size() != 4)
            return fail<QString>();
        const auto bytes = qFromBigEndian<quint32>(size.constData());
        if (bytes != 0xFFFFFFFF && (bytes % 2 != 0 || qint64(bytes) > remaining() - 4))
            return fail<QString>();
        QString value;
        _in >> value;
        return value;
    }

    std::vector<OriginRun> runs() {
        std::vector<OriginRun> runs;
        const auto count = number<quint64>();
        if (!ok() || count > quint64(remaining() / runBytes))
            return fail<std::vector<OriginRun>>();
        // Read in place from the payload, then stepped over.
        const char *first = _payload.constData() + _in.device()->pos();
        if (_in.skipRawData(int(count * runBytes)) != qint64(count * runBytes))
            return fail<std::vector<OriginRun>>();
        runs.reserve(size_t(count));
        qint64 total = 0;
        for (const char *at = first; at != first + count * runBytes; at += runBytes) {
            const OriginRun run{qFromBigEndian<qint64>(at), qFromBigEndian<qint64>(at + 8)};
            if (run.start < -1 || run.length < 1 || run.length > maxRows - total ||
                run.start > maxRows - run.length)
                return fail<std::vector<OriginRun>>();
            total += run.length;
            runs.push_back(run);
        }
        return runs;
    }

    std::vector<JournalContent::Cell> cells(qint64 rows, int fields) {
        std::vector<JournalContent::Cell> cells;
        const auto count = number<quint64>();
        if (!ok() || count > quint64(remaining() / cellBytes))
            return fail<std::vector<JournalContent::Cell>>();
        cells.reserve(size_t(count));
        for (quint64 i = 0; i < count && ok(); ++i) {
            JournalContent::Cell cell;
            cell.row = number<qint64>();
            cell.field = number<qint32>();
            if (cell.row < 0 || cell.row >= rows || cell.field < 0 || cell.field >= fields)
                return fail<std::vector<JournalContent::Cell>>();
            cell.text = text();
            cells.push_back(std::move(cell));
        }
        return cells;
    }

private:
    qint64 remaining() const { return _in.device()->bytesAvailable(); }

    template <typename T> T fail() {
        _ok = false;
        return T{};
    }

    QByteArray _payload;
    QDataStream _in;
    bool _ok = true;
};

QString stamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString withoutJournalSuffix(const QString &journalPath) {
    return journalPath.endsWith(journalSuffix()) ? journalPath.chopped(journalSuffix().size())
                                                 : journalPath;
}

QString basePathOf(const QString &journalPath) {
    return withoutJournalSuffix(journalPath) + QStringLiteral(".base");
}

QString lockPathOf(const QString &journalPath) {
    return withoutJournalSuffix(journalPath) + QStringLiteral(".lock");
}

QString cleanAbsolute(const QString &filePath) {
    return QDir::cleanPath(QFileInfo(filePath).absoluteFilePath());
}

// Copies the file while hashing what it copies; the copy is committed only when the file held
// `base` throughout.
bool copyIfHolding(const QString &from, const QString &to, const FileFingerprint &base) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    ContentHasher hasher;
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    qint64 read = 0;
    while ((read = source.read(block.data(), block.size())) > 0) {
        const QByteArrayView piece(block.constData(), qsizetype(read));
        hasher.add(piece);
        total += read;
        if (total > base.size || target.write(piece.data(), piece.size()) != read) {
            target.cancelWriting();
            return false;
        }
    }
    if (read < 0 || total != base.size || hasher.result() != base.hash) {
        target.cancelWriting();
        return false;
    }
    return target.commit();
}

} // namespace

void appendOrigin(std::vector<OriginRun> &runs, qint64 origin) {
    if (!runs.empty()) {
        OriginRun &last = runs.back();
        const bool continues =
            origin < 0 ? last.start < 0 : last.start >= 0 && last.start + last.length == origin;
        if (continues) {
            ++last.length;
            return;
        }
    }
    runs.push_back({origin < 0 ? -1 : origin, 1});
}

qint64 rowCountOf(const std::vector<OriginRun> &runs) {
    qint64 rows = 0;
    for (const OriginRun &run : runs)
        rows += run.length;
    return rows;
}

bool operator==(const JournalContent &a, const JournalContent &b) {
    return a.filePath == b.filePath && a.base == b.base && a.savedAtMs == b.savedAtMs &&
           a.rowOrigin == b.rowOrigin && a.cells == b.cells && a.teaOrigin == b.teaOrigin &&
           a.teaCells == b.teaCells;
}

namespace {

qint64 encodedSize(const QString &text) {
    return 4 + 2 * qint64(text.size());
}

qint64 encodedSize(const std::vector<JournalContent::Cell> &cells) {
    qint64 size = 8;
    for (const JournalContent::Cell &cell : cells)
        size += cellBytes - 4 + encodedSize(cell.text);
    return size;
}

} // namespace

QByteArray encodeJournal(const JournalContent &content) {
    // Made in one block of the right size: a journal of a million moved rows is 16 MB, which
    // the workbook writes again after every pause in the editing.
    const qint64 expectedSize =
        // The base's three numbers, the time, and the counts of the two lists of runs.
        encodedSize(content.filePath) + 6 * qint64(sizeof(qint64)) +
        qint64(content.rowOrigin.size() + content.teaOrigin.size()) * runBytes +
        encodedSize(content.cells) + encodedSize(content.teaCells);
    QByteArray bytes;
    bytes.reserve(headerSize + expectedSize + checksumSize);
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(streamVersion);
        // The payload's size is filled in below.
        out << journalMagic << journalVersion << quint64(0);
        out << content.filePath;
        out << qint64(content.base.size) << qint64(content.base.modifiedMs)
            << quint64(content.base.hash);
        out << qint64(content.savedAtMs);
        writeRuns(out, content.rowOrigin);
        writeCells(out, content.cells);
        writeRuns(out, content.teaOrigin);
        writeCells(out, content.teaCells);
        const qint64 payloadSize = bytes.size() - headerSize;
        qToBigEndian<quint64>(quint64(payloadSize), bytes.data() + 8);
        out << quint64(contentHash(QByteArrayView(bytes).sliced(headerSize, payloadSize)));
    }
    return bytes;
}

std::optional<JournalContent> decodeJournal(const QByteArray &bytes) {
    if (bytes.size() < headerSize + checksumSize)
        return std::nullopt;
    QDataStream in(bytes);
    in.setVersion(streamVersion);
    quint32 magic = 0;
    quint32 version = 0;
    quint64 payloadSize = 0;
    in >> magic >> version >> payloadSize;
    if (magic != journalMagic || version != journalVersion ||
        payloadSize != quint64(bytes.size() - headerSize - checksumSize))
        return std::nullopt;
    // The payload and the checksum read in place.
    const QByteArray payload =
        QByteArray::fromRawData(bytes.constData() + headerSize, qsizetype(payloadSize));
    QDataStream trailer(
        QByteArray::fromRawData(bytes.constData() + bytes.size() - checksumSize, checksumSize));
    trailer.setVersion(streamVersion);
    quint64 checksum = 0;
    trailer >> checksum;
    if (in.status() != QDataStream::Ok || checksum != contentHash(payload))
        return std::nullopt;

    PayloadReader reader(payload);
    JournalContent content;
    content.filePath = reader.text();
    content.base.size = reader.number<qint64>();
    content.base.modifiedMs = reader.number<qint64>();
    content.base.hash = reader.number<quint64>();
    content.savedAtMs = reader.number<qint64>();
    content.rowOrigin = reader.runs();
    content.cells = reader.cells(rowCountOf(content.rowOrigin), settingsFieldCount);
    content.teaOrigin = reader.runs();
    content.teaCells = reader.cells(rowCountOf(content.teaOrigin), teaFieldCount);
    if (!reader.ok() || !reader.atEnd())
        return std::nullopt;
    return content;
}

JournalStore::JournalStore(QString folder) : _folder(std::move(folder)) {}

JournalStore::~JournalStore() = default;

QString JournalStore::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/journal");
}

QString JournalStore::namePart(const QString &filePath) const {
    const QByteArray digest =
        QCryptographicHash::hash(cleanAbsolute(filePath).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(32));
}

QString JournalStore::journalPathFor(const QString &filePath) const {
    return _folder + u'/' + namePart(filePath) + journalSuffix();
}

bool JournalStore::write(const JournalContent &content) noexcept {
    try {
        if (!QDir().mkpath(_folder))
            return false;
        const QByteArray bytes = encodeJournal(content);
        QSaveFile file(journalPathFor(content.filePath));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            file.cancelWriting();
            return false;
        }
        return file.commit();
    } catch (...) {
        // Out of memory for a huge journal: the edits stay in the editor, only unjournalled.
        return false;
    }
}

void JournalStore::remove(const QString &filePath) {
    const QString journalPath = journalPathFor(filePath);
    QFile::remove(journalPath);
    QFile::remove(basePathOf(journalPath));
    if (_copiedFor == cleanAbsolute(filePath))
        _copiedFor.clear();
}

bool JournalStore::keepBaseCopy(const QString &filePath, const FileFingerprint &base) {
    const QString source = cleanAbsolute(filePath);
    const QString copyPath = basePathOf(journalPathFor(filePath));
    if (_copiedFor == source && _copiedBase == base && QFileInfo::exists(copyPath))
        return true;
    _copiedFor.clear();
    // A copy of an earlier base is of no use once the journal speaks of this one.
    QFile::remove(copyPath);
    if (!base.isKnown() || !QDir().mkpath(_folder) || !copyIfHolding(source, copyPath, base))
        return false;
    _copiedFor = source;
    _copiedBase = base;
    return true;
}

std::optional<QString> JournalStore::baseCopyFor(const QString &filePath,
                                                 const FileFingerprint &base) const {
    const QString copyPath = basePathOf(journalPathFor(filePath));
    if (compareWithDisk(copyPath, base) != DiskChange::Same)
        return std::nullopt;
    return copyPath;
}

bool JournalStore::heldElsewhere(const QString &journalPath) const {
    // A lock whose process is gone is taken over; one of a live process, ours included, is not.
    QLockFile probe(lockPathOf(journalPath));
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    return probe.error() == QLockFile::LockFailedError;
}

std::optional<JournalStore::Found> JournalStore::read(const QString &journalPath) {
    QFile file(journalPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<JournalContent> content = decodeJournal(file.readAll());
    file.close();
    // One under another file's name was copied here by hand or is damaged in a way the checksum
    // missed; either way it cannot be told from the name, so it is set aside too.
    if (!content || journalPathFor(content->filePath) != journalPath)
        return Found{std::nullopt, setAsideAs(journalPath, QStringLiteral("damaged"))};
    return Found{std::move(content), journalPath};
}

QList<JournalStore::Found> JournalStore::findAll() {
    const QStringList names =
        QDir(_folder).entryList({u'*' + journalSuffix()}, QDir::Files, QDir::Name);
    QList<Found> all;
    std::vector<std::pair<qint64, qsizetype>> byTime;
    for (const QString &name : names) {
        const QString path = _folder + u'/' + name;
        if (heldElsewhere(path))
            continue;
        std::optional<Found> found = read(path);
        if (!found)
            continue;
        const qint64 ms = found->content
                              ? found->content->savedAtMs
                              : QFileInfo(found->journalPath).lastModified().toMSecsSinceEpoch();
        byTime.emplace_back(-ms, all.size());
        all.append(std::move(*found));
    }
    // Newest first; of the same time, in the order of their names.
    std::sort(byTime.begin(), byTime.end());
    QList<Found> result;
    result.reserve(all.size());
    for (const auto &[time, at] : byTime)
        result.append(std::move(all[at]));
    return result;
}

std::optional<JournalStore::Found> JournalStore::findFor(const QString &filePath) {
    const QString path = journalPathFor(filePath);
    if (!QFileInfo::exists(path) || heldElsewhere(path))
        return std::nullopt;
    return read(path);
}

QString JournalStore::setAside(const QString &journalPath) {
    return setAsideAs(journalPath, QStringLiteral("set-aside"));
}

QString JournalStore::setAsideAs(const QString &journalPath, const QString &kind) {
    const QString suffix = u'.' + kind + u'-' + stamp();
    const QString basePath = basePathOf(journalPath);
    // The first name free for both the journal and its base copy.
    QString free = suffix;
    for (int counter = 2;
         QFileInfo::exists(journalPath + free) || QFileInfo::exists(basePath + free); ++counter)
        free = suffix + u'-' + QString::number(counter);
    if (!QFile::rename(journalPath, journalPath + free))
        return journalPath;
    if (QFileInfo::exists(basePath))
        QFile::rename(basePath, basePath + free);
    return journalPath + free;
}

bool JournalStore::claim(const QString &filePath) {
    const QString lockPath = lockPathOf(journalPathFor(filePath));
    if (_lock && _claimedPath == lockPath && _lock->isLocked())
        return true;
    release();
    if (!QDir().mkpath(_folder))
        return false;
    auto lock = std::make_unique<QLockFile>(lockPath);
    // Held for as long as the file is edited: only a lock whose process is gone is stale.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    _lock = std::move(lock);
    _claimedPath = lockPath;
    return true;
}

void JournalStore::release() {
    _lock.reset();
    _claimedPath.clear();
}
