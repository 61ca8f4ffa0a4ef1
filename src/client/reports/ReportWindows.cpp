#include "client/reports/ReportWindows.h"

#include "client/reports/ReportCatalogue.h"
#include "client/reports/RptModal.h"
#include "client/reports/StaticMonth.h"
#include "client/workspace/WindowFactory.h"
#include "client/workspace/Workspace.h"

namespace {

// A report window made over the workspace while a session runs.
template<typename Window>
void registerReport(TWorkspace &workspace, const QString &windowClass)
{
    WindowFactory::Register(windowClass, [&workspace]() -> QWidget * {
        return workspace.Data() ? new Window(workspace) : nullptr;
    });
}

} // namespace

void RegisterReportWindows(TWorkspace &workspace)
{
    // The bare window, for a report composed elsewhere.
    registerReport<TFrmRptModal>(workspace, QStringLiteral("TFrmRptModal"));
    // The reports of the catalogue, which the menus and the tiles open.
    RegisterReportCatalogue(workspace);
    // 月采购分析表 and 货品月采购分析表: the analysis titled 年采购量分析.
    WindowFactory::Register(QStringLiteral("TFrm_Static_Month"), [&workspace]() -> QWidget * {
        if (!workspace.Data())
            return nullptr;
        auto *window = new TFrm_Static_Month(workspace);
        window->SetBillType(QStringLiteral("年采购量分析"));
        return window;
    });
}
