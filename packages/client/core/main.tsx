import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./app/App";
import { onLaunch } from "./app/launch";
import { pages } from "./app/pages";
import { plugins } from "./app/plugins";
import { installPlugins } from "./plugins/registry";
import { RouterView } from "./router/RouterView";
import { startRouter } from "./router/router";
import "./styles/app.css";

// Before anything reads the registry: the first render draws the plugins' slots.
installPlugins(plugins);
createRoot(document.getElementById("app")!).render(
  <StrictMode>
    <App>
      <RouterView pages={pages} />
    </App>
  </StrictMode>,
);
onLaunch();
startRouter(pages);
