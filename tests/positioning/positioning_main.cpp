#include "shell/scene_prompt_route.h"
#include "support/widget_test_main.h"

int main(int argc, char** argv)
{
    // The 3-D worlds' notices and questions reach the prompts the tests install.
    InstallScenePromptRoute();
    return TestSupport::RunWidgetTests(argc, argv);
}
