#include "formats/background_file_writer.h"

#include "formats/atomic_file.h"

#include <QMutexLocker>

namespace gradix {

BackgroundFileWriter::BackgroundFileWriter(WriteFunction write, QObject *parent)
    : QObject(parent), m_write(write ? std::move(write) : WriteFunction(writeFileAtomically))
{
    m_pool.setMaxThreadCount(1);
}

BackgroundFileWriter::~BackgroundFileWriter()
{
    m_pool.waitForDone();
}

void BackgroundFileWriter::Write(const QString &path, QByteArray bytes)
{
    QMutexLocker lock(&m_mutex);
    // Only the last job waiting can be replaced: the order of writes to different files stays.
    if (!m_queue.empty() && m_queue.back().path == path)
        m_queue.back().bytes = std::move(bytes);
    else
        m_queue.push_back(Job{path, std::move(bytes)});
    if (!m_running) {
        m_running = true;
        m_pool.start([this] { run(); });
    }
}

void BackgroundFileWriter::run()
{
    for (;;) {
        Job job;
        {
            QMutexLocker lock(&m_mutex);
            if (m_queue.empty()) {
                m_running = false;
                m_idle.wakeAll();
                return;
            }
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        Outcome outcome = m_write(job.path, job.bytes);
        {
            QMutexLocker lock(&m_mutex);
            m_done.emplace_back(job.path, std::move(outcome));
        }
        QMetaObject::invokeMethod(this, &BackgroundFileWriter::deliver, Qt::QueuedConnection);
    }
}

void BackgroundFileWriter::Wait()
{
    {
        QMutexLocker lock(&m_mutex);
        while (m_running || !m_queue.empty())
            m_idle.wait(&m_mutex);
    }
    deliver();
}

bool BackgroundFileWriter::Busy() const
{
    QMutexLocker lock(&m_mutex);
    return m_running || !m_queue.empty();
}

void BackgroundFileWriter::deliver()
{
    std::vector<std::pair<QString, Outcome>> done;
    {
        QMutexLocker lock(&m_mutex);
        done.swap(m_done);
    }
    for (const auto &[path, outcome] : done)
        emit written(path, outcome);
}

} // namespace gradix
