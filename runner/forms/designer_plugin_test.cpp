#include <gtest/gtest.h>

#include <QPluginLoader>
#include <QWidget>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <memory>
#include <set>

#include "runner/forms/form_class.h"

namespace portiva {
namespace {

TEST(DesignerPlugin, ListsEveryRegisteredClassAndBuildsItWithoutARunner) {
    QPluginLoader loader(QStringLiteral(BUILD_BIN_DIR "/../plugins/designer/libportivaforms.so"));
    ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
    auto* collection = qobject_cast<QDesignerCustomWidgetCollectionInterface*>(loader.instance());
    ASSERT_NE(collection, nullptr);
    std::set<std::string> listed;
    QWidget parent;
    for (QDesignerCustomWidgetInterface* w : collection->customWidgets()) {
        listed.insert(w->name().toStdString());
        EXPECT_FALSE(w->group().isEmpty());
        EXPECT_TRUE(w->domXml().contains("class=\"" + w->name() + "\"")) << w->name().toStdString();
        std::unique_ptr<QWidget> built(w->createWidget(&parent));
        EXPECT_NE(built, nullptr) << w->name().toStdString();
    }
    std::set<std::string> registered;
    for (const FormClass& c : formClasses())
        registered.insert(c.name);
    EXPECT_EQ(listed, registered);
    EXPECT_TRUE(listed.contains("ingrid"));
    EXPECT_TRUE(listed.contains("grid20"));
}

}  // namespace
}  // namespace portiva
