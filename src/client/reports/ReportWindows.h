#pragma once

class TWorkspace;

// Registers the report windows with the WindowFactory, in place of the
// placeholders the menu and the navigation tiles open for classes nobody has
// registered; each is made over the workspace as it is when it opens.
void RegisterReportWindows(TWorkspace &workspace);
