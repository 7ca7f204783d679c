// The shared fake AI service for one test file, named in the server's settings.
import path from "node:path";
import { fileURLToPath } from "node:url";
import { callApi } from "./api.mjs";

const repoDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../../..");
const { startFakeAi } = await import(path.join(repoDir, "testing/fake-ai/server.mjs"));

// Starts the fake service and points `server` at it, answering as `model`;
// `port` is its own, `useModel` switches the model later, `requests` holds every
// request it received (oldest first), `stop` closes it.
export async function startFakeAiFor(server, model = "fake-normal") {
  const fake = await startFakeAi(0);
  const useModel = (name) =>
    callApi(server, "settings.update", { apiBaseUrl: `http://127.0.0.1:${fake.port}/v1`, model: name });
  await useModel(model);
  return {
    port: fake.port,
    useModel,
    requests: fake.requests,
    stop: () => new Promise((resolve) => fake.server.close(resolve)),
  };
}
