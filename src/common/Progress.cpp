/*
 * A stack of progress reporters: ProgressScope installs one and restores the previous one on exit,
 * and CurrentProgress falls back to a shared SilentProgress. ProgressRun brackets start and end on
 * whichever reporter is current.
 */
#include "common/Progress.h"

namespace {

Progress* installed = nullptr;

Progress& silent()
{
    static SilentProgress progress;
    return progress;
}

} // namespace

Progress::~Progress() = default;

Progress& CurrentProgress()
{
    return installed ? *installed : silent();
}

ProgressScope::ProgressScope(Progress& progress)
    : m_previous(installed)
{
    installed = &progress;
}

ProgressScope::~ProgressScope()
{
    installed = m_previous;
}

ProgressRun::ProgressRun(const QString& caption, qint64 total)
    : m_progress(CurrentProgress())
{
    m_progress.start(caption, total);
}

ProgressRun::~ProgressRun()
{
    m_progress.end();
}

void SilentProgress::start(const QString& caption, qint64 total)
{
    ++starts;
    if (!caption.isEmpty())
        this->caption = caption;
    this->total = total;
}

bool SilentProgress::step(qint64 done)
{
    ++steps;
    this->done = done;
    // A cancelAtStep of 0 or less never cancels; with 3, steps 1 and 2 return true and step 3
    // returns false.
    return cancelAtStep <= 0 || steps < cancelAtStep;
}

void SilentProgress::end()
{
    ++ends;
}
