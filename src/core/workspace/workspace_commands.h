#pragma once
#include "project/field_container.h"

#include <QString>
#include <QUndoCommand>
#include <vector>

namespace gradix {

class Workspace;

// What undo and redo give back of a project: the binding, the fields in use with their
// values, and the current field. Paths are shared strings, so a snapshot of a full
// project is some 60 KB.
struct ProjectSnapshot {
    QString StandardName;
    std::vector<FieldRecord> Fields;
    int Current = 0;
};

ProjectSnapshot TakeProjectSnapshot(const FieldContainer &fields);
bool SameProject(const ProjectSnapshot &a, const ProjectSnapshot &b);

// One change of the project on the workspace's undo stack (an assignment, a value or a
// scale cleared, fields added or closed, the project bound to another standard). The
// change is made, with its questions, before the command is pushed; undo and redo put
// back the project before or after it, and the workspace writes it as after any change.
class ProjectChangeCommand : public QUndoCommand {
public:
    ProjectChangeCommand(Workspace &workspace, const QString &text, ProjectSnapshot before, ProjectSnapshot after);

    void undo() override;
    void redo() override;

private:
    Workspace &m_workspace;
    ProjectSnapshot m_before;
    ProjectSnapshot m_after;
    bool m_made = true; // the first redo() comes from the push of a change already made
};

// "5 полей", "1 поле", "2 поля".
QString FieldCountText(int count);

} // namespace gradix
