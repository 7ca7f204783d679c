import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./app/App";
import { onLaunch } from "./app/launch";
import { pages } from "./app/pages";
import { RouterView } from "./router/RouterView";
import { startRouter } from "./router/router";
import "./styles/app.css";

createRoot(document.getElementById("app")!).render(
  <StrictMode>
    <App>
      <RouterView pages={pages} />
    </App>
  </StrictMode>,
);
onLaunch();
startRouter(pages);
