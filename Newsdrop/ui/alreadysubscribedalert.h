#pragma once

#include <vector>

#include "model/feeditem.h"
#include "ui/alertpresenter.h"

// Tells the user that the subscriptions named are the library's own already, so
// no second copy was made; each is named as the library shows it.
[[nodiscard]] AlertPresenter::Alert alreadySubscribedAlert(const std::vector<FeedItemPtr>& existing);
