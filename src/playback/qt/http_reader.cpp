#include "playback/qt/http_reader.h"

#include <algorithm>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

namespace {
// What the network layer holds for us beyond our own read-ahead: once both are full, the
// server is held back by the connection itself.
constexpr qint64 kReplyBuffer = 64 * 1024;

// The total length from "Content-Range: bytes 0-99/1234"; none when it is not told.
std::optional<std::uint64_t> rangeTotal(const QByteArray &contentRange)
{
    const qsizetype slash = contentRange.lastIndexOf('/');
    if (slash < 0)
        return std::nullopt;
    bool ok = false;
    const qulonglong total = contentRange.mid(slash + 1).trimmed().toULongLong(&ok);
    return ok ? std::optional<std::uint64_t>(total) : std::nullopt;
}

// The first byte of "Content-Range: bytes 100-199/1234"; none when it is not told.
std::optional<std::uint64_t> rangeStart(const QByteArray &contentRange)
{
    const QByteArray value = contentRange.trimmed();
    if (!value.toLower().startsWith("bytes "))
        return std::nullopt;
    const qsizetype dash = value.indexOf('-');
    bool ok = false;
    const qulonglong start = value.mid(6, dash - 6).trimmed().toULongLong(&ok);
    return ok && dash > 6 ? std::optional<std::uint64_t>(start) : std::nullopt;
}
} // namespace

// Lives on the reader's thread, and with it the requests.
class HttpReaderWorker : public QObject {
public:
    explicit HttpReaderWorker(HttpReader &reader)
        : m_reader(reader), m_network(new QNetworkAccessManager(this)), m_url(reader.m_start)
    {
        // Nothing is stored: every address of a session is read afresh.
        m_network->setCookieJar(nullptr);
    }

    // Starts request id at offset; whatever was on its way before is dropped.
    void request(quint64 id, std::uint64_t offset)
    {
        drop();
        if (id != m_id)
            m_tries = 0;
        m_id = id;
        m_offset = offset;
        m_moved = 0;
        QNetworkRequest request(m_url);
        if (!m_reader.m_limits.extraAuthorities.isEmpty()) {
            // Verified as always, against more authorities.
            QList<QSslCertificate> trusted = QSslConfiguration::systemCaCertificates();
            for (const QByteArray &pem : m_reader.m_limits.extraAuthorities)
                trusted += QSslCertificate::fromData(pem, QSsl::Pem);
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.setCaCertificates(trusted);
            request.setSslConfiguration(tls);
        }
        // Korvel decides every redirect (the limits' rule), never the network layer.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        // The bytes as the server stores them: a range counts in those.
        request.setRawHeader("Accept-Encoding", "identity");
        if (offset > 0)
            request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + '-');
        m_reply = m_network->get(request);
        m_reply->setReadBufferSize(kReplyBuffer);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { answered(); });
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { pump(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { finished(); });
    }

    // Moves what has arrived into the read-ahead, as far as it has room.
    void pump()
    {
        if (!m_reply || !m_headersSeen)
            return;
        {
            std::lock_guard lock(m_reader.m_lock);
            if (m_reader.m_request != m_id)
                return;
            const std::size_t room = m_reader.m_limits.bufferBytes - m_reader.m_ahead.size();
            const qint64 take =
                std::min<qint64>(static_cast<qint64>(room), m_reply->bytesAvailable());
            if (take > 0) {
                const QByteArray bytes = m_reply->read(take);
                m_reader.m_ahead.insert(m_reader.m_ahead.end(), bytes.begin(), bytes.end());
                m_moved += static_cast<std::uint64_t>(bytes.size());
                // Bytes came again: a later drop has its own tries.
                m_tries = 0;
            }
            if (!m_reply->isFinished() || m_reply->bytesAvailable() > 0) {
                m_reader.m_changed.notify_all();
                return;
            }
            const bool failed = m_reply->error() != QNetworkReply::NoError;
            const bool whole = m_reader.m_size && m_offset + m_moved >= *m_reader.m_size;
            if (whole || (!failed && !m_reader.m_size)) {
                m_reader.m_ended = true;
            } else if (!resumable()) {
                // Fewer bytes than told without ranges to ask for the rest: the end, as the
                // server tells it; a failure stays one.
                if (failed)
                    m_reader.m_broken = true;
                else
                    m_reader.m_ended = true;
            } else {
                m_reader.m_changed.notify_all();
                resume();
                return;
            }
            m_reader.m_changed.notify_all();
        }
    }

private:
    void answered()
    {
        if (!m_reply || m_headersSeen)
            return;
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // No answer at all (the connection was refused or dropped before its headers): once
        // the read is under way that is a drop like any other.
        if (status == 0 && m_reply->isFinished()) {
            bool again = false;
            {
                std::lock_guard lock(m_reader.m_lock);
                again = m_reader.m_phase == HttpReader::Phase::Answered &&
                        m_reader.m_request == m_id && resumable();
            }
            if (again) {
                resume();
                return;
            }
        }
        if (status >= 300 && status < 400) {
            const RedirectRule rule = m_reader.m_limits.redirect;
            const QUrl target =
                rule ? rule(m_url, m_reply->rawHeader("Location"), m_redirects) : QUrl();
            if (target.isEmpty()) {
                fail();
                return;
            }
            ++m_redirects;
            m_url = target;
            request(m_id, m_offset);
            return;
        }
        // A request from an offset needs the part from there, not the whole again.
        if ((m_offset > 0 && status != 206) || (status != 200 && status != 206)) {
            fail();
            return;
        }
        const QByteArray contentRange = m_reply->rawHeader("Content-Range");
        if (status == 206 && rangeStart(contentRange) != std::optional<std::uint64_t>(m_offset)) {
            fail();
            return;
        }
        m_headersSeen = true;
        {
            std::lock_guard lock(m_reader.m_lock);
            // Another length than before is another file: its bytes do not continue ours.
            if (m_reader.m_phase == HttpReader::Phase::Answered && status == 206 &&
                m_reader.m_size != rangeTotal(contentRange)) {
                if (m_reader.m_request == m_id)
                    m_reader.m_broken = true;
                m_reader.m_changed.notify_all();
                drop();
                return;
            }
            if (m_reader.m_phase == HttpReader::Phase::Asking) {
                if (status == 206)
                    m_reader.m_size = rangeTotal(contentRange);
                else if (const QVariant length =
                             m_reply->header(QNetworkRequest::ContentLengthHeader);
                         length.isValid())
                    m_reader.m_size = length.toULongLong();
                m_reader.m_ranges =
                    m_reader.m_size.has_value() &&
                    (status == 206 ||
                     m_reply->rawHeader("Accept-Ranges").toLower().contains("bytes"));
                m_reader.m_phase = HttpReader::Phase::Answered;
            }
            m_reader.m_changed.notify_all();
        }
        pump();
    }

    void finished()
    {
        if (!m_reply)
            return;
        // A short answer may finish before its headers were told apart; without any it is
        // a connection that failed.
        if (!m_headersSeen) {
            answered();
            return;
        }
        pump();
    }

    // Whether the current request, ended early, may be asked again from the byte reached;
    // under the reader's lock.
    bool resumable() const
    {
        return m_reader.m_ranges && m_reader.m_size && m_offset + m_moved < *m_reader.m_size &&
               m_tries < HttpReader::kMaxResumeTries && !m_reader.m_aborted;
    }

    // Asks again from the byte reached after a pause, unless a seek asked for another part in
    // the meantime; what was read ahead stays.
    void resume()
    {
        const quint64 id = m_id;
        const std::uint64_t from = m_offset + m_moved;
        const auto pause = HttpReader::kResumePause * (1 << m_tries);
        ++m_tries;
        drop();
        QTimer::singleShot(pause, this, [this, id, from] {
            {
                std::lock_guard lock(m_reader.m_lock);
                if (m_reader.m_request != id || m_reader.m_aborted || m_reply)
                    return;
            }
            request(id, from);
        });
    }

    void fail()
    {
        drop();
        std::lock_guard lock(m_reader.m_lock);
        if (m_reader.m_phase == HttpReader::Phase::Asking)
            m_reader.m_phase = HttpReader::Phase::Failed;
        else if (m_reader.m_request == m_id)
            m_reader.m_broken = true;
        m_reader.m_changed.notify_all();
    }

    void drop()
    {
        if (m_reply) {
            m_reply->disconnect(this);
            m_reply->abort();
            m_reply->deleteLater();
            m_reply = nullptr;
        }
        m_headersSeen = false;
    }

    HttpReader &m_reader;
    QNetworkAccessManager *m_network;
    QNetworkReply *m_reply = nullptr;
    QUrl m_url;
    int m_redirects = 0;
    quint64 m_id = 0;
    std::uint64_t m_offset = 0;
    std::uint64_t m_moved = 0; // bytes of the current request moved into the read-ahead
    int m_tries = 0;           // tries to resume since bytes last came
    bool m_headersSeen = false;
};

HttpReader::HttpReader(const QUrl &url, const Limits &limits) : m_start(url), m_limits(limits) {}

HttpReader::~HttpReader()
{
    abort();
    quit();
    wait();
}

void HttpReader::run()
{
    HttpReaderWorker worker(*this);
    {
        std::lock_guard lock(m_lock);
        if (m_aborted)
            return;
        m_worker = &worker;
    }
    worker.request(0, 0);
    exec();
    std::lock_guard lock(m_lock);
    m_worker = nullptr;
}

bool HttpReader::waitForAnswer()
{
    std::unique_lock lock(m_lock);
    m_changed.wait_for(lock, m_limits.wait,
                       [this] { return m_aborted || m_phase != Phase::Asking; });
    return !m_aborted && m_phase == Phase::Answered;
}

std::optional<std::uint64_t> HttpReader::size() const
{
    std::lock_guard lock(m_lock);
    return m_size;
}

bool HttpReader::seekable() const
{
    std::lock_guard lock(m_lock);
    return m_ranges;
}

QByteArray HttpReader::peek(std::size_t count)
{
    count = std::min(count, m_limits.bufferBytes);
    std::unique_lock lock(m_lock);
    m_changed.wait_for(lock, m_limits.wait, [this, count] {
        return m_aborted || m_ahead.size() >= count || m_ended || m_broken ||
               m_phase == Phase::Failed;
    });
    QByteArray bytes;
    const std::size_t have = std::min(count, m_ahead.size());
    bytes.reserve(static_cast<qsizetype>(have));
    for (std::size_t i = 0; i < have; ++i)
        bytes.append(static_cast<char>(m_ahead[i]));
    return bytes;
}

std::int64_t HttpReader::read(unsigned char *buffer, std::size_t max)
{
    std::unique_lock lock(m_lock);
    const bool ready = m_changed.wait_for(lock, m_limits.wait, [this] {
        return m_aborted || !m_ahead.empty() || m_ended || m_broken || m_phase == Phase::Failed;
    });
    if (!ready || m_aborted || (m_ahead.empty() && (m_broken || m_phase == Phase::Failed)))
        return -1;
    if (m_ahead.empty())
        return 0;
    const std::size_t count = std::min(max, m_ahead.size());
    std::copy_n(m_ahead.begin(), count, buffer);
    m_ahead.erase(m_ahead.begin(), m_ahead.begin() + static_cast<std::ptrdiff_t>(count));
    m_position += count;
    // There is room again: the network thread reads on.
    if (m_worker)
        QMetaObject::invokeMethod(m_worker, [worker = m_worker] { worker->pump(); });
    return static_cast<std::int64_t>(count);
}

bool HttpReader::seek(std::uint64_t offset)
{
    std::lock_guard lock(m_lock);
    if (m_aborted)
        return false;
    if (offset >= m_position && offset - m_position <= m_ahead.size()) {
        m_ahead.erase(m_ahead.begin(),
                      m_ahead.begin() + static_cast<std::ptrdiff_t>(offset - m_position));
        m_position = offset;
        if (m_worker)
            QMetaObject::invokeMethod(m_worker, [worker = m_worker] { worker->pump(); });
        return true;
    }
    if (!m_ranges || !m_size || offset > *m_size || !m_worker)
        return false;
    m_ahead.clear();
    m_position = offset;
    m_broken = false;
    const quint64 id = ++m_request;
    // At the very end there is nothing to ask for.
    m_ended = offset == *m_size;
    if (!m_ended)
        QMetaObject::invokeMethod(m_worker,
                                  [worker = m_worker, id, offset] { worker->request(id, offset); });
    return true;
}

void HttpReader::abort()
{
    std::lock_guard lock(m_lock);
    m_aborted = true;
    m_changed.notify_all();
    quit();
}
