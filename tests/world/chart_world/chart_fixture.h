#pragma once

// A scene host that reads and behaves as the chart world does.

#include "world/world_fixture.h"

namespace ChartTest {

class TChartScene : public WorldTest::TTestScene
{
public:
    const TSceneOptions& Options() const override { return options; }

    TSceneOptions options = TSceneOptions::ChartWorld();
};

} // namespace ChartTest
