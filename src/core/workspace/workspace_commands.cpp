#include "workspace/workspace_commands.h"

#include "workspace/workspace.h"

namespace gradix {

ProjectSnapshot TakeProjectSnapshot(const FieldContainer &fields)
{
    ProjectSnapshot snapshot;
    snapshot.StandardName = fields.GetProjectStandardName();
    snapshot.Current = fields.Current();
    snapshot.Fields.reserve(size_t(fields.Count()));
    for (int i = 0; i < fields.Count(); ++i)
        snapshot.Fields.push_back(fields.Record(i));
    return snapshot;
}

bool SameProject(const ProjectSnapshot &a, const ProjectSnapshot &b)
{
    if (a.StandardName != b.StandardName || a.Current != b.Current || a.Fields.size() != b.Fields.size())
        return false;
    for (size_t i = 0; i < a.Fields.size(); ++i)
        if (a.Fields[i].Path != b.Fields[i].Path || a.Fields[i].Values != b.Fields[i].Values)
            return false;
    return true;
}

ProjectChangeCommand::ProjectChangeCommand(Workspace &workspace, const QString &text, ProjectSnapshot before,
                                           ProjectSnapshot after)
    : QUndoCommand(text), m_workspace(workspace), m_before(std::move(before)), m_after(std::move(after))
{
}

void ProjectChangeCommand::undo()
{
    m_workspace.RestoreProject(m_before);
}

void ProjectChangeCommand::redo()
{
    if (m_made) {
        m_made = false;
        return;
    }
    m_workspace.RestoreProject(m_after);
}

QString FieldCountText(int count)
{
    const int lastTwo = count % 100;
    const int last = count % 10;
    const char *word = "полей";
    if (lastTwo < 11 || lastTwo > 14) {
        if (last == 1)
            word = "поле";
        else if (last >= 2 && last <= 4)
            word = "поля";
    }
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(word));
}

} // namespace gradix
