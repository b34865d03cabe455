/*
 * Turns the feed's state into one action and carries it out: Choose decides without side effects,
 * and Run asks the bar for its monitor thread, makes the matching call and returns the action.
 */
#include "appbar/connectcommand.h"

#include "appbar/feedconnection.h"

ConnectCommand::Action ConnectCommand::Choose(bool connected, bool link, bool hasMonitorThread)
{
    if (connected)
        return link ? Action::Disconnect : Action::None;
    // A link without a monitor thread yields None, not a second start of the client.
    if (link)
        return hasMonitorThread ? Action::SendConnect : Action::None;
    return Action::StartFeedClient;
}

ConnectCommand::Action ConnectCommand::Run(bool connected, bool link, FeedConnection& bar)
{
    const Action action = Choose(connected, link, bar.HasMonitorThread());
    switch (action) {
    case Action::Disconnect: bar.Disconnect(); break;
    case Action::SendConnect: bar.SendConnect(); break;
    case Action::StartFeedClient: bar.StartFeedClient(); break;
    case Action::None: break;
    }
    return action;
}
