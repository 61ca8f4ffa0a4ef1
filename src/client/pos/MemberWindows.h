#pragma once

class TWorkspace;

// Registers the member windows with the WindowFactory: the member list
// (menu "VIP会员资料", tile mnuVIP) and the member levels the customer
// editor opens. Each is made over the workspace's data module and rights as
// they are when it opens; without a data module none is made.
void RegisterMemberWindows(TWorkspace &workspace);
