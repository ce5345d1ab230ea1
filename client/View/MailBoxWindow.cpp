#include "View/MailBoxWindow.h"

#include "Common/functions.h"

void MailBoxWindow::UpdateData() { log("MailBoxWindow.UpdateData: the newspaper is not shown"); }
