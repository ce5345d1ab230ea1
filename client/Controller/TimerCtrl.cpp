/*
 * Keeps the game clock in one counter, which TimerUpdate advances on each tick and SetCurTime
 * overwrites with the server's time.
 */
#include "Controller/TimerCtrl.h"

#include "Controller/ModelCtrl.h"
#include "Controller/SectorPanelCtrl.h"
#include "Data/StringConfig.h"
#include "Utils/CommonUtils.h"
#include "platform/TickService.h"

namespace TimerCtrl {
namespace {

std::int64_t m_curTime = 0;

}  // namespace

void New() { TickService::Register(kTickName, &TimerUpdate); }

void TimerUpdate() {
    // Advanced before the updates, so they work with the new second: from 99, the mill, fruit tree
    // and NPC updates receive 100.
    ++m_curTime;
    ModelCtrl::UpdateCropsStatus();
    ModelCtrl::UpdateAnimalsStatus();
    ModelCtrl::UpdateMillInfo(m_curTime);
    ModelCtrl::UpdateFruitTrees(m_curTime);
    ModelCtrl::UpdateNpcStatus(m_curTime);
    SectorPanelCtrl::UpdateMillCDTime();
}

void SetCurTime(std::int64_t seconds) {
    m_curTime = seconds;
    CommonUtils::InitMathRandom(seconds);
}

std::int64_t GetCurTime() { return m_curTime; }

std::string GetCDTimeBySecond(std::int64_t seconds) { return StringConfig::GetCDTimeStr(seconds); }

void Reset() {
    m_curTime = 0;
    TickService::Unregister(kTickName);
}

}  // namespace TimerCtrl
